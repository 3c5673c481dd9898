#include "memo.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <utility>

#include "text_bytes.h"

namespace quorvel {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // A word longer than the memo is broken inside itself rather than running out of sight.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int) {
        const QTextBlock changed = document()->findBlock(position);
        forgetRowsFrom(changed.isValid() ? changed.blockNumber() : 0);
    });
}

void TMemo::forgetRowsFrom(int block) const {
    cachedBlock_ = -1;  // its text may have changed too
    if (block >= nextBlock_) return;
    // Rows are in paragraph order, so the cut is found by halving: deleting line after line from
    // the end of a long memo stays linear.
    const auto first = std::lower_bound(rows_.begin(), rows_.end(), block,
                                        [](const Row& r, int b) { return r.block < b; });
    rows_.erase(first, rows_.end());
    nextBlock_ = std::max(0, block);
}

void TMemo::checkLayoutSettings() const {
    // The rows depend on the width the document is laid out at and on the wrap settings; either
    // can change without the text changing.
    const qreal width = viewport()->width();
    const int wrap = static_cast<int>(lineWrapMode()) * 16 + static_cast<int>(wordWrapMode());
    if (width != laidOutWidth_ || wrap != laidOutWrap_) {
        forgetRowsFrom(0);
        laidOutWidth_ = width;
        laidOutWrap_ = wrap;
    }
}

void TMemo::layOutRows(size_t wanted) const {
    checkLayoutSettings();
    QTextDocument* doc = document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    if (rows_.size() >= wanted || nextBlock_ >= doc->blockCount()) return;
    for (QTextBlock block = doc->findBlockByNumber(nextBlock_);
         block.isValid() && rows_.size() < wanted; block = block.next()) {
        layout->blockBoundingRect(block);  // lays the paragraph out if it has no rows yet
        const QTextLayout* lines = block.layout();
        const int paragraphLength = block.length() - 1;  // without the paragraph break
        const int n = lines ? lines->lineCount() : 0;
        const int number = block.blockNumber();
        if (n <= 1) {
            rows_.push_back({number, 0, paragraphLength, true});
        } else {
            // Each row runs to where the next begins, so the rows always join back into the
            // paragraph, trailing blanks at a wrap included.
            for (int k = 0; k < n; ++k) {
                const int start = k == 0 ? 0 : lines->lineAt(k).textStart();
                const int end = k + 1 < n ? lines->lineAt(k + 1).textStart() : paragraphLength;
                rows_.push_back({number, start, std::max(0, end - start), k + 1 == n});
            }
        }
        nextBlock_ = number + 1;
    }
}

const TMemo::Row* TMemo::rowAt(int i) const {
    if (i < 0) return nullptr;
    layOutRows(static_cast<size_t>(i) + 1);
    if (static_cast<size_t>(i) >= rows_.size()) return nullptr;
    const Row& row = rows_[static_cast<size_t>(i)];
    const QTextBlock last = document()->lastBlock();
    if (row.block == last.blockNumber() && last.length() == 1) return nullptr;  // after a final break
    return &row;
}

int TMemo::count() const {
    layOutRows(std::numeric_limits<size_t>::max());
    const int rows = static_cast<int>(rows_.size());
    return document()->lastBlock().length() == 1 ? rows - 1 : rows;
}

std::string TMemo::line(int i) const {
    const Row* row = rowAt(i);
    if (!row) return {};
    // Rows are read one after another; copying a long paragraph's text once, not once per row,
    // keeps reading every row of it linear.
    if (cachedBlock_ != row->block) {
        cachedText_ = document()->findBlockByNumber(row->block).text();
        cachedBlock_ = row->block;
    }
    return ToUtf8(cachedText_.mid(row->start, row->length));
}

void TMemo::deleteLine(int i) {
    const Row* row = rowAt(i);
    if (!row) return;
    const QTextBlock block = document()->findBlockByNumber(row->block);
    const int from = block.position() + row->start;
    int to = from + row->length;
    if (row->endsBlock && block.next().isValid()) ++to;  // the line break that ends it
    QTextCursor cursor = editCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void TMemo::deleteLinesFrom(int first) {
    // Deleting the rows from the last up leaves the text that stands before the first of them.
    const Row* row = rowAt(first);
    if (!row) return;
    const QTextBlock block = document()->findBlockByNumber(row->block);
    QTextCursor cursor = editCursor();
    cursor.setPosition(block.position() + row->start);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void TMemo::append(std::string_view s) {
    QTextCursor cursor = editCursor();
    cursor.movePosition(QTextCursor::End);
    const QString piece = WithQtBreaks(s);
    const bool ended = document()->lastBlock().length() == 1;  // empty, or ends with a break
    cursor.insertText(ended ? piece + QChar('\n') : QChar('\n') + piece);
    cursor.endEditBlock();
    // The caret follows the appended text, so the newest lines come into view.
    setTextCursor(cursor);
    ensureCursorVisible();
}

std::string TMemo::text() const {
    std::string whole;
    const QTextDocument* doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin()) whole += "\r\n";
        whole += ToUtf8(block.text());
    }
    return whole;
}

void TMemo::clear() {
    // QPlainTextEdit::clear() would also forget the undo history, and with it the user's text.
    QTextCursor cursor = editCursor();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

QTextCursor TMemo::editCursor() const {
    QTextCursor cursor(document());
    if (joinLastUndoStep_)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    return cursor;
}

void TMemo::AsOneUndoStep(const std::function<void()>& edit) {
    QTextCursor cursor(document());
    cursor.beginEditBlock();  // the document's: edits through other cursors join it
    edit();
    cursor.endEditBlock();
}

bool TMemo::SetJoinLastUndoStep(bool on) { return std::exchange(joinLastUndoStep_, on); }

void TMemo::SetText(std::string_view text) { setPlainText(WithQtBreaks(text)); }

bool TMemo::WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }

void TMemo::SetWordWrap(bool on) {
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

int TMemo::SelStart() const { return textCursor().selectionStart(); }

int TMemo::SelLength() const {
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TMemo::SetSelStart(int start) {
    const int last = document()->characterCount() - 1;
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::clamp(start, 0, last));
    setTextCursor(cursor);
}

void TMemo::SetSelLength(int length) {
    const int last = document()->characterCount() - 1;
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + std::max(0, length), 0, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()))
        emit clicked();
}

void TMemo::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    forgetRowsFrom(0);
}

void TMemo::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) forgetRowsFrom(0);
}

}  // namespace quorvel
