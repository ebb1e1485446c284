# Run by cmake --install. The game opens save.txt but never creates it, so the
# install makes an empty one. A save.txt already there holds players' scores:
# it and its directory are left exactly as they are.
#
# Beside it goes the writers' lock save.lock, mode 0660, which only those who
# may write the scores can open, so that no one else can hold up a save by
# locking it. It is made whenever it is missing, also beside a kept save.txt.
#
# A new file gets mode 0664 and a new directory 0755. When root installs
# straight onto the machine and the group games exists, all of them go to
# root:games, so every member of games can save. The directory stays closed to
# the group: the game needs to write the files only, and a group that could
# rename entries could swap save.txt for a link to some other player's file. A
# staged install (DESTDIR) leaves ownership to whoever unpacks it.
function(flurrybash_make_score_file directory)
    set(file "${directory}/save.txt")
    set(lock "${directory}/save.lock")
    set(made)
    if(IS_DIRECTORY "${directory}" AND NOT EXISTS "${lock}" AND NOT IS_SYMLINK "${lock}")
        message(STATUS "Installing: ${lock}")
        file(TOUCH "${lock}")
        file(CHMOD "${lock}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE)
        list(APPEND made "${lock}")
    endif()
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Keeping: ${file}")
        flurrybash_give_to_games("${made}")
        return()
    endif()

    if(NOT IS_DIRECTORY "${directory}")
        file(MAKE_DIRECTORY "${directory}")
        file(CHMOD "${directory}" PERMISSIONS
            OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        list(APPEND made "${directory}")
        message(STATUS "Installing: ${lock}")
        file(TOUCH "${lock}")
        file(CHMOD "${lock}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE)
        list(APPEND made "${lock}")
    endif()
    message(STATUS "Installing: ${file}")
    file(TOUCH "${file}")
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE WORLD_READ)
    list(APPEND made "${file}")
    flurrybash_give_to_games("${made}")
endfunction()

# Hands what the install made to root:games when root installs straight onto
# the machine and the group exists.
function(flurrybash_give_to_games made)
    if(NOT "$ENV{DESTDIR}" STREQUAL "" OR "${made}" STREQUAL "")
        return()
    endif()
    execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND getent group games RESULT_VARIABLE no_games_group OUTPUT_QUIET ERROR_QUIET)
    if(user STREQUAL "0" AND no_games_group EQUAL 0)
        execute_process(COMMAND chown root:games ${made} RESULT_VARIABLE chown_failed)
        if(NOT chown_failed EQUAL 0)
            message(WARNING "Could not give ${made} to the group games; players may not be able to save")
        endif()
    endif()
endfunction()
