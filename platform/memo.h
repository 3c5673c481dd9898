// The memo: a multi-line text box that wraps words at its width, seen as a list of display rows.
#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text_control.h"

namespace quorvel {

// A line of this memo is a display row: with word wrap on, a paragraph wider than the memo is
// several lines, and joining its rows with nothing between them gives the paragraph back.
//   - count() leaves out the one empty line that follows a final line break;
//   - line(i) is the row's characters, without a line break; out of range gives "";
//   - deleteLine(i) removes the row with the line break that ends it (a row made by word wrap and
//     the last row of the text have none);
//   - append(s) inserts s + CR LF when the text is empty or ends with a line break, else CR LF + s;
//   - text() is the raw contents: CR LF between paragraphs, nothing where word wrap broke a row;
//   - clear() empties the memo; like every other change, it can be undone.
// Text crosses as UTF-8; a CR LF, a lone CR or a lone LF in what is written ends a line.
// The rows follow the memo's current width, font and word wrap; before the memo has a width
// (never laid out) every paragraph is one row.
class TMemo : public QPlainTextEdit, public TTextControl {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);

    int count() const;
    std::string line(int i) const;
    void deleteLine(int i);
    void deleteLinesFrom(int first);
    void append(std::string_view s);
    std::string text() const;
    void clear();

    std::string Text() const override { return text(); }
    void SetText(std::string_view text) override;

    bool WordWrap() const;
    void SetWordWrap(bool on);

    // Everything `edit` does to the memo is one step of its undo history (one Ctrl+Z takes it
    // back), and what was in the history before stays there.
    void AsOneUndoStep(const std::function<void()>& edit);
    // While on, each change made through append, deleteLine, deleteLinesFrom and clear becomes part
    // of the newest undo step instead of a step of its own. Returns the setting it replaces.
    bool SetJoinLastUndoStep(bool on);

    // Caret and selection, in characters of the document (a line break counts as one).
    int SelStart() const;
    // Moves the caret to `start` and leaves nothing selected.
    void SetSelStart(int start);
    int SelLength() const;
    // Selects `length` characters from the selection start and scrolls the caret into view.
    void SetSelLength(int length);

signals:
    // A left-button click inside the text area.
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        int block;        // paragraph number
        int start;        // first character in the paragraph
        int length;       // characters in the row
        bool endsBlock;   // the paragraph's last row
    };

    // Extends the row table until it holds `wanted` rows or the whole document.
    void layOutRows(size_t wanted) const;
    void forgetRowsFrom(int block) const;
    void checkLayoutSettings() const;
    const Row* rowAt(int i) const;
    QTextCursor editCursor() const;

    mutable std::vector<Row> rows_;
    mutable int nextBlock_ = 0;  // first paragraph not yet in rows_
    mutable qreal laidOutWidth_ = -1;
    mutable int laidOutWrap_ = -1;
    mutable int cachedBlock_ = -1;  // the paragraph whose text cachedText_ holds
    mutable QString cachedText_;
    bool joinLastUndoStep_ = false;
};

}  // namespace quorvel
