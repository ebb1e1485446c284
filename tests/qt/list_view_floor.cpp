// Not a test: the floor of scripts/bench-table.sh. The same score file read
// and ordered the same way, shown in the toolkit's own list view over a
// string model, built in the window's thread on a click at HIGHSCORES.
//
//   list_view_floor SCORE_FILE
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QStringListModel>
#include <QWidget>

#include "base/high_scores.h"

namespace {

// Where the game's HIGHSCORES is.
const QRect kHighScores(360, 456, 180, 45);

class Lines : public TableLines {
public:
    void appendBlanksAndOverwrite(LineStore firstLines) override { lines = std::move(firstLines); }
    LineStore lines;
};

class Window : public QWidget {
public:
    explicit Window(std::string path) : path_(std::move(path)) {
        setWindowTitle(QStringLiteral("List view floor"));
        setFixedSize(640, 560);
        list_ = new QListView(this);
        list_->setGeometry(56, 72, 209, 137);
        list_->setUniformItemSizes(true);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->hide();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!kHighScores.contains(event->position().toPoint())) return;
        Lines built;
        buildTable(path_, rekords_, built);
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(built.lines.count()));
        for (size_t i = 0; i < built.lines.count(); ++i) {
            const std::string_view line = built.lines.line(i);
            texts.push_back(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        }
        built.lines = LineStore();
        model_.setStringList(texts);
        list_->setModel(&model_);
        list_->show();
    }

private:
    std::string path_;
    Trekordmatrix rekords_;
    QStringListModel model_;
    QListView* list_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication toolkit(argc, argv);
    if (argc != 2) return 2;
    Window window(argv[1]);
    window.show();
    return toolkit.exec();
}
