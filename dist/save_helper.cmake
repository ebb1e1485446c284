# Run by cmake --install. The save helper writes the shared score file for
# players outside the group games, so it runs with that group: root:games,
# mode 2755, only when root installs straight onto the machine and the group
# exists. A staged install (DESTDIR) leaves ownership to whoever unpacks it.
function(flurrybash_give_save_helper_to_games helper)
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
        return()
    endif()
    execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND getent group games RESULT_VARIABLE no_games_group OUTPUT_QUIET ERROR_QUIET)
    if(NOT user STREQUAL "0" OR NOT no_games_group EQUAL 0)
        return()
    endif()
    execute_process(COMMAND chown root:games "${helper}" RESULT_VARIABLE chown_failed)
    execute_process(COMMAND chmod 2755 "${helper}" RESULT_VARIABLE chmod_failed)
    if(NOT chown_failed EQUAL 0 OR NOT chmod_failed EQUAL 0)
        message(WARNING "Could not make ${helper} set-group-ID games; players outside games cannot save")
    endif()
endfunction()
