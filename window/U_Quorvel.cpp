/*
 * Lays out the window in code at the screen's scale and turns clicks, shortcuts and window events
 * into engine runs. A run is one long call on the user interface's thread: RunSearch passes the
 * form to the engine as its host, and the callbacks update the statistics line and let waiting
 * events in. Those events may re-enter RunSearch or closeEvent while the first call is still on
 * the stack, and they end the run just by setting state_.StopFlag. The constructor builds the
 * controls before FormCreate, which needs the input memo to exist.
 */
#include "U_Quorvel.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>

#include <cmath>
#include <string>

#include "ZelvaneUtils.h"
#include "desktop.h"
#include "engine_adapters.h"
#include "fast_search.h"
#include "jpeg_picture.h"
#include "message_box.h"
#include "number_words.h"
#include "puzzle_picture.h"
#include "quorvel_version.h"
#include "text_bytes.h"

namespace quorvel {

namespace {

// More than a label: RunSearch compares the button's text with it to tell a stop request from a
// start, so no idle button may carry this caption.
const QString StopCaption = QStringLiteral("Stop");
const QColor InputBackground(255, 255, 221);
const QColor StatisticsColour(128, 0, 128);
const QColor LinkColour(0, 0, 255);

constexpr int ClientWidth = 1064;
constexpr int ClientHeight = 702;
constexpr int FooterHeight = 23;
constexpr int StatisticsLeft = 32;
constexpr int StatisticsTop = 632;

// Arial where the system has it, else the face made to the same measures.
QString DesignFamily() {
    // Looked up once, on the first call, which must come after the application object exists
    // because QFontDatabase needs it.
    static const QString family =
        QFontDatabase::families().contains(QStringLiteral("Arial")) ? QStringLiteral("Arial")
                                                                    : QStringLiteral("Liberation Sans");
    return family;
}

// n must not be negative: the cast would turn it into a huge size and the string constructor would
// throw.
std::string Asterisks(int n) { return std::string(static_cast<size_t>(n), '*'); }

}  // namespace

const std::vector<std::string_view>& Memo1DesignLines() {
    // The list below holds views, so this string has to be static too and outlive them.
    static const std::string row = Asterisks(71);
    // The empty entries keep the sentence, the row and the help text apart when FormCreate reflows
    // them; without them the row would be joined to the sentence. The last one makes the text end
    // in a pair of breaks, which the reflow keeps, where a single final break would become a
    // blank.
    static const std::vector<std::string_view> lines = {
        "This sentence contains _____ T's,  ____ N's and ____ vowels.",
        "",
        row,
        "",
        "The button below searches for solutions for the sentence above",
        "the row of asterisks. The aim is a sentence that is true once",
        "number words (one, five, thirteen, etc.) stand in place of the",
        "underscore characters, each word giving the count of the letter",
        "or letter class that follows it.",
        "",
        "You may replace the sentence with one of your own; it may or may",
        "not have a solution, and every further letter count you ask for",
        "makes finding one less likely. The number words run from \"zero\"",
        "(probably never used) to \"ninetynine\". A letter to search for",
        "is recognised by the pattern \" X's\" (a space, the letter, an",
        "apostrophe and an s) with at least one underscore before it.",
        "For a count of vowels or consonants the program looks for the",
        "word \"vowels\" or \"consonants\" with one or more spaces before",
        "it, and one or more underscores before those spaces. Letters",
        "and words may be typed in upper or lower case.",
        "",
        "Click the other samples below to replace the initial test sentence.",
        "",
    };
    return lines;
}

TForm1::TForm1(QWidget* parent) : TForm1(ScreenPixelsPerInch(), parent) {}

// A resolution of zero, below zero or not a number falls back to scale 1. At 96 pixels per inch
// the scale is 96 / 120 = 0.8, so the client width of 1064 becomes 851.
TForm1::TForm1(double pixelsPerInch, QWidget* parent)
    : QWidget(parent), scale_(pixelsPerInch > 0 ? pixelsPerInch / DesignPixelsPerInch : 1.0) {
    createControls();
    FormCreate(this);
}

TForm1::~TForm1() = default;

// Each value is rounded by itself, so a scaled edge can be a pixel off: at scale 0.8 a left of 33
// and a width of 664 give 26 + 531 = 557, while their sum 697 would give 558.
int TForm1::scaled(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * scale_));
}

QFont TForm1::designFont(int characterHeight, bool bold) const {
    QFont font(DesignFamily());
    // Qt refuses a pixel size below 1, which a very small scale could otherwise produce.
    font.setPixelSize(std::max(1, scaled(characterHeight)));
    font.setBold(bold);
    return font;
}

// Qt's parent links own every control made here, so the member pointers are never deleted by hand.
// Memo5 must exist before Label3, because placing the statistics line reads its geometry.
void TForm1::createControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel  Version " QUORVEL_VERSION_SHORT));
    setAccessibleName(QStringLiteral("Quorvel"));
    setFont(designFont(14));
    QPalette formColours = palette();
    formColours.setColor(QPalette::Window, formColours.color(QPalette::Button));
    setPalette(formColours);
    setAutoFillBackground(true);
    // The form is still hidden, so Qt holds back the resize event until it is shown. That is why
    // the docked controls, which do not exist yet, are placed by a direct call further down.
    resize(scaled(ClientWidth), scaled(ClientHeight));

    // Takes design pixels and scales them here, so callers must not scale first. Labels that find
    // their own size afterwards pass 0 for width and height.
    auto place = [this](QWidget* control, const char* name, const char* accessibleName, int left,
                        int top, int width, int height) {
        control->setObjectName(QString::fromLatin1(name));
        control->setAccessibleName(QString::fromLatin1(accessibleName));
        control->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
    };

    // Made in tab order: the footer first, then the panel and the controls on it that take focus.
    StaticText1 = new TStaticText(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAccessibleName(QStringLiteral("Project web page"));
    StaticText1->setText(ToQString(FooterCredit));
    StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont linkFont = designFont(17, true);
    linkFont.setUnderline(true);
    StaticText1->setFont(linkFont);
    QPalette linkColours = StaticText1->palette();
    linkColours.setColor(QPalette::WindowText, LinkColour);
    StaticText1->setPalette(linkColours);
    StaticText1->setCursor(Qt::PointingHandCursor);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Search area"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    placeDockedControls();

    SearchBtn = new QPushButton(QStringLiteral("Search for solutions"), Panel1);
    place(SearchBtn, "SearchBtn", "Search for solutions", 20, 371, 285, 29);
    SearchBtn->setFont(designFont(23));

    Memo1 = new TMemo(Panel1);
    place(Memo1, "Memo1", "Sentence and solutions", 33, 22, 664, 339);
    Memo1->setFont(designFont(17, true));
    QPalette inputColours = Memo1->palette();
    inputColours.setColor(QPalette::Base, InputBackground);
    Memo1->setPalette(inputColours);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->SetWordWrap(false);  // FormCreate's reflow switches it on
    std::string design;
    for (std::string_view line : Memo1DesignLines()) design.append(line).append("\r\n");
    Memo1->SetText(design);

    auto makeSample = [&](const char* name, const char* accessibleName, int top, int height,
                          std::string_view text) {
        auto* sample = new TMemo(Panel1);
        place(sample, name, accessibleName, 32, top, 465, height);
        sample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sample->SetText(text);
        // The sample pointer is captured by value because the connection outlives this function's
        // locals. The text is read at the click, not here.
        connect(sample, &TMemo::clicked, this, [this, sample] { SampleCick(sample); });
        return sample;
    };
    Memo2 = makeSample("Memo2", "First sample", 448, 49,
                       "This sentence contains __I's, __ T's and __ S's.\r\n");
    Memo2->setReadOnly(true);
    Memo4 = makeSample("Memo4", "Second sample", 504, 49,
                       "Count the   __ a's ,  __ vowels, __ 'I's, and ___ consonants in this \r\n"
                       "sentence.\r\n"
                       "\r\n");
    Memo5 = makeSample("Memo5", "Third sample", 560, 65,
                       "Here's a program to investigate autograms.  It has __ A's,, __ B's, , \r\n"
                       "__ C's, , __ D's,  and __ E's along with lots of other letters.\r\n");

    Image1 = new TImage(Panel1);
    place(Image1, "Image1", "Puzzle picture: click to solve it", 712, 64, 337, 481);
    Image1->SetPicture(DecodeJpeg(PuzzlePictureJpeg()));

    Label1 = new QLabel(Panel1);
    place(Label1, "Label1", "Puzzle hint", 744, 16, 273, 41);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setFont(designFont(17, true));
    Label1->setText(QStringLiteral("Click the image to solve this Mensa Puzzle Calendar  entry."));

    Label2 = new QLabel(Panel1);
    place(Label2, "Label2", "Samples hint", 24, 424, 0, 0);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setText(QStringLiteral("Click to move these to the input area above for analysis."));
    Label2->adjustSize();

    Label3 = new QLabel(Panel1);
    place(Label3, "Label3", "Statistics", StatisticsLeft, StatisticsTop, 0, 0);
    Label3->setTextFormat(Qt::PlainText);
    Label3->setFont(designFont(23, true));
    QPalette statisticsColours = Label3->palette();
    statisticsColours.setColor(QPalette::WindowText, StatisticsColour);
    Label3->setPalette(statisticsColours);
    setStatistics(QStringLiteral("Statistics display here"));

    // The calls form a chain and their order matters: each puts its second control right after its
    // first.
    setTabOrder(SearchBtn, Memo1);
    setTabOrder(Memo1, Memo2);
    setTabOrder(Memo2, Memo4);
    setTabOrder(Memo4, Memo5);

    connect(SearchBtn, &QPushButton::clicked, this, [this] { SearchBtnClick(SearchBtn); });
    connect(Image1, &TImage::clicked, this, [this] { Image1Click(Image1); });
    connect(StaticText1, &TStaticText::clicked, this, [this] { StaticText1Click(StaticText1); });

    // The keyboard way to the button: Ctrl+Return starts a run, Esc stops one, both through the
    // button's own handler.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* start = new QShortcut(keys, this);
        connect(start, &QShortcut::activated, this, [this] {
            // Without this test the shortcut would reach the Stop branch during a run and end it.
            if (!searching_) SearchBtnClick(SearchBtn);
        });
    }
    stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stopKey_->setEnabled(false);  // Esc stays with the focused control while no run needs it
    connect(stopKey_, &QShortcut::activated, this, [this] {
        if (searching_) SearchBtnClick(SearchBtn);
    });
}

void TForm1::placeDockedControls() {
    // Capped at the form's height so that the panel's height never falls below zero. At scale 1
    // and a height of 702 the panel takes 0 to 679 and the footer the last 23 pixels.
    const int footer = std::min(height(), scaled(FooterHeight));
    StaticText1->setGeometry(0, height() - footer, width(), footer);
    Panel1->setGeometry(0, 0, width(), height() - footer);
    placeStatistics();
}

// The label's size and the choice to wrap depend on the text, so new text has to come through here
// to be placed again.
void TForm1::setStatistics(const QString& text) {
    Label3->setText(text);
    placeStatistics();
}

void TForm1::SetStatistics(std::string_view text) { setStatistics(ToQString(text)); }

void TForm1::placeStatistics() {
    if (!Label3) return;  // the panel is placed before the label exists
    // On one line at its place while that fits; a longer line (the count of a large template
    // runs to 52 digits) wraps within the window, as wide as the left margin leaves on both
    // sides, and rises from the footer just as far as its lines need.
    const int left = scaled(StatisticsLeft);
    const int top = scaled(StatisticsTop);
    const QRect room = Panel1->contentsRect();
    // QRect::right() is the last pixel inside, hence the + 1. At scale 1, with a frame one pixel
    // wide, this is 1063 - 64 = 999.
    const int width = room.right() + 1 - 2 * left;
    // Wrapping left on from a longer text would spoil the size hint, which has to measure the text
    // as one line.
    Label3->setWordWrap(false);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QSize oneLine = Label3->sizeHint();
    if (oneLine.width() <= width) {
        Label3->setGeometry(left, top, oneLine.width(), oneLine.height());
        return;
    }
    Label3->setWordWrap(true);
    // Two lines fill the band between the last sample and the footer to the pixel, counting the
    // leading above the first line, which holds no ink. Standing on the band's floor, the label
    // gives up that leading rather than reaching into the sample above.
    const int bottom = room.bottom() + 1;
    const int highest = Memo5->geometry().bottom() + 1;
    const int wanted = std::min(top, bottom - Label3->heightForWidth(width));
    // At scale 1 the band runs from 625 to 678. Text 50 pixels high starts at 628; text 60 high
    // would want 618 but is held at 625, and the bottom alignment lets its upper edge be cut.
    const int labelTop = std::max(wanted, std::min(highest, top));
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    Label3->setGeometry(left, labelTop, width, bottom - labelTop);
}

void TForm1::FormCreate(QObject*) {
    FillTables();
    ReflowMemo(*Memo1);
}

void TForm1::StaticText1Click(QObject*) { OpenWebAddress(ProjectWebAddress); }

// The placeholder clears the figures of the run before. On a stop click it is soon replaced, as
// the ending run writes its own statistics.
void TForm1::SearchBtnClick(QObject*) {
    setStatistics(QStringLiteral("Statistics display here"));
    RunSearch(SearchBtn, Memo1);
}

void TForm1::Image1Click(QObject*) {
    Memo1->AsOneUndoStep([this] {
        Memo1->clear();
        Memo1->append("This hat contains exactly ___ S's, ___ I's, and ___ E's.");
        Memo1->append("");
        Memo1->append(Asterisks(41));
    });
    // The run's cuts and solutions belong to the same click: one Ctrl+Z after it brings back the
    // user's own text, not the hat sentence.
    const bool joined = Memo1->SetJoinLastUndoStep(true);
    RunSearch(SearchBtn, Memo1);
    Memo1->SetJoinLastUndoStep(joined);
}

void TForm1::SampleCick(QObject* Sender) {
    const auto* sample = qobject_cast<TMemo*>(Sender);
    if (!sample) return;
    // Copied before the clear, so the text would survive even if Sender were Memo1 itself.
    const std::string text = sample->text();
    // A misplaced click must not cost the user the template typed by hand.
    Memo1->AsOneUndoStep([&] {
        Memo1->clear();
        Memo1->append(text);
        Memo1->append(Asterisks(41));
    });
}

// Serves both clicks. The first call stays inside RunSearchCommand while its host callback handles
// events; a second click re-enters here, finds the Stop caption, sets the flag and returns, and
// the first call then does all the tidying up.
void TForm1::RunSearch(QPushButton* button, TMemo* memo) {
    SetBusyPointer(true);
    if (button->text() == StopCaption) {
        state_.StopFlag = 1;  // the run in progress sees it at its next step and ends normally
        return;
    }
    const QString caption = button->text();
    button->setText(StopCaption);
    // A stopped run leaves the flag at 1, which would end this one at once.
    state_.StopFlag = 0;
    searching_ = true;
    stopKey_->setEnabled(true);

    // Read once, so that the run and the final statistics use the same separators.
    const NumberFormat format = UserNumberFormat();
    TMemoLines lines(*memo);
    const SearchOutcome outcome =
        RunSearchCommand(lines, state_, *this, format, Method, DefaultJobs());

    // The form is idle again, with flag, Esc key and caption reset, before the message box opens.
    // If the caption were not restored, every later click would count as a stop.
    searching_ = false;
    stopKey_->setEnabled(false);
    setStatistics(ToQString(StatisticsText(outcome.steps, outcome.seconds, format)));
    SetBusyPointer(false);
    button->setText(caption);
    ScrollMemoToTop(*memo);
    if (closing_) return;  // nobody is left to read a message: the program is ending
    ShowMessage(FinalMessage(state_.SolutionCount), font());
}

// RunSearch may still be on the stack and uses the form's members after the run, so the form must
// not be destroyed from here.
void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the window during a run is a stop request: the run ends at its next step and the
    // program exits instead of searching on unseen.
    if (searching_) {
        closing_ = true;
        state_.StopFlag = 1;
    }
    QWidget::closeEvent(event);
}

// Only the footer, the panel and the statistics line follow the window's size; the other controls
// keep the places createControls gave them.
void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeDockedControls();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centring happens once, so showing the window again leaves it where the user moved it. A
    // first show that is maximized does not count, and a later normal one is still centred.
    if (centred_ || isMaximized() || isFullScreen()) return;
    centred_ = true;
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // The frame includes the title bar, and move() takes the frame's corner. A frame of 1080
        // by 740 in a free area of 1920 by 1040 at the origin lands at 420, 150.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm1::showMessage(std::string_view text) {
    if (!closing_) ShowMessage(text, font());
}

void TForm1::showProgress(std::string_view text) { setStatistics(ToQString(text)); }

// Calls the free function, whose name differs only in its capital, and not itself. This is how a
// Stop click, Esc or closing the window gets through during a run.
void TForm1::processPendingEvents() { ProcessPendingEvents(); }

double TForm1::clockSeconds() { return LocalClockSeconds(); }

}  // namespace quorvel
