/*
 * Builds the program's parts, runs the event loop and takes the parts down again. The picture
 * store, the window and the form are made in that order, as the window draws from the store and
 * the form works through the window; they are tied together before the form's create() runs. A
 * standard exception during this is shown to the player and gives exit status 1, while a normal
 * run ends with 0.
 */
#include "qt/application.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <QWidget>

#include "base/app_title.h"
#include "base/failure.h"
#include "qt/jpeg_kind.h"
#include "qt/shell.h"
#include "qt/toolkit_application.h"
#include "game/elements.h"
#include "game/form.h"
#include "qt/form_widget.h"
#include "qt/pictures.h"
#include "qt/window_placement.h"
#include "qt/window_state.h"
#include "saving/shared_score_store.h"

namespace {

int colourDepthOfDisplay() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A depth of 24 serves where the toolkit knows no screen.
    return screen ? screen->depth() : 24;
}

void setApplicationIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icon/%1x%1/apps/flurrybash.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

// The pictures the window shows before anything happens in it.
std::vector<PictureStore::Wanted> picturesShownAtStart() {
    std::vector<PictureStore::Wanted> wanted;
    for (const ElementSpec& row : kElements)
        if (row.kind == ElementKind::Picture && row.visibleAtStart) wanted.push_back({row.picture, row.seeThrough});
    return wanted;
}

qreal devicePixelRatioOfDisplay() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1;
}

// Found from the program's own folder as installed, never through PATH. A
// build tree has none: its game saves only where the player may write.
std::string saveHelperBeside(const std::string& programFolder) {
    const std::string fromProgram = FLURRYBASH_SAVE_HELPER_FROM_PROGRAM;
    if (fromProgram.empty()) return {};
    return (std::filesystem::path(programFolder) / fromProgram).lexically_normal().string();
}

}  // namespace

int runApplication() {
    char programName[] = "flurrybash";
    // The toolkit keeps references to the count and the array, so both must outlive it; the count
    // leaves out the closing null.
    char* toolkitArguments[] = {programName, nullptr};
    int toolkitArgumentCount = 1;
    ToolkitApplication toolkit(toolkitArgumentCount, toolkitArguments);
    QGuiApplication::setDesktopFileName(QStringLiteral("flurrybash"));

    const QString programPath = QCoreApplication::applicationFilePath();
    const std::string moduleName = QFileInfo(programPath).fileName().toStdString();
    Shell shell(appTitleFromPath(programPath.toStdString()));
    QCoreApplication::setApplicationName(QString::fromStdString(shell.appTitle()));
    shell.handleTerminationSignals();
    QObject::connect(&toolkit, &QGuiApplication::commitDataRequest, &shell, [&shell] { shell.endSession(); });

    // Declared outside the try block so that they last through the event loop. When start-up
    // fails, the return destroys them in reverse order: the form, then the window, then the
    // pictures.
    PictureKinds pictureKinds;
    std::unique_ptr<PictureStore> pictures;
    std::unique_ptr<FormWidget> window;
    // Fixed when the program is built.
    SharedScoreStore scores(shell, FLURRYBASH_SCORE_PATH,
                            saveHelperBeside(QCoreApplication::applicationDirPath().toStdString()));
    std::unique_ptr<TForm1> form;
    try {
        addJpegKind(pictureKinds, jpegDepthForDisplay(colourDepthOfDisplay()));
        const std::string assetFolder = findAssetFolder(QCoreApplication::applicationDirPath().toStdString(),
                                                            FLURRYBASH_PICTURES_FROM_PROGRAM);
        pictures = std::make_unique<PictureStore>(pictureKinds, assetFolder);
        pictures->prepare(picturesShownAtStart(), devicePixelRatioOfDisplay());
        window = std::make_unique<FormWidget>(*pictures, shell);
        form = std::make_unique<TForm1>(shell, *window, scores);
        // Attaching comes before create(), so that the form already has its client size and the
        // window can draw its state.
        window->attach(*form);
        shell.setForm(form.get());
        shell.setMainWindow(window.get());
        form->create();
        // Asking for the id makes the toolkit create the native window now, ahead of show().
        window->winId();
    } catch (const std::exception&) {
        // No first frame will come to set the icon later, so it is set before the failure is
        // shown.
        setApplicationIcon();
        reportCurrentException([&moduleName](const Failure& failure) { showStartupFailure(failure, moduleName); });
        return 1;
    }
    // The icon's six sizes are decoded and handed to the window system as
    // the window is made: the panel can have them a moment later.
    window->afterFirstFrame(setApplicationIcon);

    keepWholeOnScreen(*window, [shown = window.get()] { shown->fitToScreen(); });
    refuseMaximise(*window);
    window->show();
    shell.runEventLoop();

    // Asked afresh after each close, because closing one popup can leave another active beneath
    // it.
    for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
        popup->close();
    shell.setMainWindow(nullptr);
    shell.setForm(nullptr);
    // The window goes before the form and the pictures, because it holds a pointer to the one and
    // a reference to the other.
    window.reset();
    shell.stopAllTimers();
    form.reset();
    pictures.reset();
    return 0;
}
