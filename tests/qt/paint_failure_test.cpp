// A failure while painting, such as running out of memory while the town
// picture is decoded, must reach the failure box like a handler's failure and
// leave the program running.
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "game/form.h"
#include "qt/form_widget.h"
#include "qt/jpeg_kind.h"
#include "qt/pictures.h"
#include "qt/shell.h"
#include "saving/shared_score_store.h"
#include "tests/support/stub_view.h"

namespace {

// A picture as loaded, whose pixels cannot be had for lack of memory.
class PictureOutOfMemory : public LoadedPicture {
public:
    // The base gets no file bytes, only the real picture's width and height, so the size is still
    // known and only decoding fails.
    explicit PictureOutOfMemory(const LoadedPicture& real) : LoadedPicture({}, real.width(), real.height()) {}

    // Static because the pictures are made inside the kinds' load functions, where the test cannot
    // reach them; the count runs over all of them.
    static inline int decodeAttempts = 0;

private:
    QImage decode(const std::vector<unsigned char>&) const override {
        ++decodeAttempts;
        throw std::bad_alloc();
    }
};

// Each extension must already have a kind here, as the result of find is dereferenced unchecked.
PictureKinds kindsOutOfMemoryFor(const std::vector<std::string>& extensions) {
    PictureKinds kinds;
    addJpegKind(kinds, JpegDepth::Rgb24);
    for (const std::string& extension : extensions) {
        const PictureKind real = *kinds.find(extension);
        // The lambda keeps its own copy of the real load function because it runs after `real` is
        // gone. The file still goes through that function, so a file it refuses fails as before;
        // the loaded picture lives just long enough to give its size.
        kinds.add({extension, [load = real.load](std::vector<unsigned char> bytes) {
                       return std::unique_ptr<LoadedPicture>(
                           std::make_unique<PictureOutOfMemory>(*load(std::move(bytes))));
                   },
                   real.headBytes, real.measure});
    }
    return kinds;
}

int pixelsOtherThan(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) != colour;
    return count;
}

}  // namespace

struct PaintFailureCase {
    const char* what;
    std::vector<std::string> failingKinds;
    // Decodes expected over both paints, one for each failing picture: 1 for the jpg alone, 2 with
    // the bmp.
    int picturesThatFail;
};

// Shows the title screen with the pictures of `failingKinds` failing, paints it
// twice a while apart, and ends the loop.
TEST(PaintFailure, runningOutOfMemoryWhilePaintingShowsOneBoxAndTheProgramGoesOn) {
    for (const PaintFailureCase& c : std::vector<PaintFailureCase>{
             {"the town picture", {"jpg"}, 1},
             {"every picture of the title screen, in one paint", {"jpg", "bmp"}, 2}}) {
        // The count is static and would otherwise carry over from the case before.
        PictureOutOfMemory::decodeAttempts = 0;
        Shell shell("flurrybash");
        PictureStore pictures(kindsOutOfMemoryFor(c.failingKinds), FLURRYBASH_ASSET_DIR);
        FormWidget widget(pictures, shell);
        SharedScoreStore scores(shell, kNoScoreFile, "");
        TForm1 form(shell, widget, scores);
        widget.attach(form);
        shell.setForm(&form);
        shell.setMainWindow(&widget);
        form.create();
        widget.show();

        std::vector<QString> boxes;
        QTimer closer;
        // An interval of zero fires on every pass of the event loop, the message box's own loop
        // included, so the box is read and closed without a user.
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back(box->text());
                box->accept();
            }
        });
        closer.start();

        QImage failedPaint;
        QImage laterPaint;
        bool laterEventDispatched = false;
        // If the failure escaped the grab, the assignment would not happen and failedPaint would
        // stay null, which is what the assertion below looks for.
        QTimer::singleShot(0, [&] { failedPaint = widget.grab().toImage().convertToFormat(QImage::Format_RGB32); });
        QTimer::singleShot(300, [&] {
            widget.update();
            laterPaint = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        });
        QTimer::singleShot(600, [&] {
            laterEventDispatched = true;
            shell.requestEnd();
        });
        shell.runEventLoop();

        // One box is expected even in the second case, where two pictures fail.
        EXPECT_EQ(boxes, std::vector<QString>{"Out of memory."}) << c.what;
        EXPECT_EQ(PictureOutOfMemory::decodeAttempts, c.picturesThatFail)
            << c.what << ": a picture that failed is drawn as nothing from then on";
        EXPECT_TRUE(laterEventDispatched) << c.what;
        ASSERT_FALSE(failedPaint.isNull()) << c.what << ": the failure escaped the paint";
        EXPECT_EQ(failedPaint, laterPaint) << c.what << ": the elements after a failed picture were drawn all the same";
        // The top right pixel stands for the background. Two equally blank paints would pass the
        // comparison above, so over 1000 pixels must differ from it.
        EXPECT_GT(pixelsOtherThan(failedPaint, failedPaint.pixel(failedPaint.width() - 1, 0)), 1000)
            << c.what << ": the title screen's labels are on it";
    }
}
