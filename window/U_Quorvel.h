// The main window: the input memo, the search button, the samples, the puzzle picture, the
// statistics line and the footer link, with the search command that drives the engine.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <string_view>
#include <vector>

#include "controls.h"
#include "memo.h"
#include "search_command.h"
#include "search_state.h"

class QShortcut;

namespace quorvel {

// The footer: who wrote the program, and the project's web page the click opens.
inline constexpr std::string_view FooterCredit = "Quorvel, written by the Quorvel developers";
inline constexpr std::string_view ProjectWebAddress = "https://github.com/quorvel/quorvel";

// The layout's positions, sizes and character heights are those at this resolution; on another
// screen everything is scaled in proportion.
inline constexpr double DesignPixelsPerInch = 120.0;

// Memo1's text as the window is designed, before FormCreate reflows the help paragraphs.
const std::vector<std::string_view>& Memo1DesignLines();

class TForm1 : public QWidget, private CommandHost {
    Q_OBJECT

public:
    // Laid out for the primary screen's resolution.
    explicit TForm1(QWidget* parent = nullptr);
    // Laid out for a screen of `pixelsPerInch` (120 gives the design's own pixel sizes).
    explicit TForm1(double pixelsPerInch, QWidget* parent = nullptr);
    ~TForm1() override;

    TStaticText* StaticText1 = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* SearchBtn = nullptr;
    TMemo* Memo1 = nullptr;
    TImage* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TMemo* Memo2 = nullptr;
    TMemo* Memo4 = nullptr;
    TMemo* Memo5 = nullptr;
    QLabel* Label3 = nullptr;

    void StaticText1Click(QObject* Sender);
    void SearchBtnClick(QObject* Sender);
    void FormCreate(QObject* Sender);
    void Image1Click(QObject* Sender);
    void SampleCick(QObject* Sender);

    // The search command: starts a run on `memo`, or, when `button` says "Stop", asks the run in
    // progress to stop and returns at once.
    void RunSearch(QPushButton* button, TMemo* memo);

    // Whether a run is in progress (the button then says "Stop").
    bool Searching() const { return searching_; }

    // How runs search. Both give the same solutions, step counts and progress points; the plain
    // enumeration visits every combination and is far slower on large templates.
    SearchMethod Method = SearchMethod::Fast;

    // Label3's text: on one line at its place where that fits, else wrapped within the window.
    void SetStatistics(std::string_view text);

    // Screen pixels per design pixel.
    double Scale() const { return scale_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showMessage(std::string_view text) override;
    void showProgress(std::string_view text) override;
    void processPendingEvents() override;
    double clockSeconds() override;

    void createControls();
    void placeDockedControls();
    int scaled(int designPixels) const;
    QFont designFont(int characterHeight, bool bold = false) const;
    void setStatistics(const QString& text);
    void placeStatistics();

    SearchState state_;  // Letters, SolutionCount, TemplateText and StopFlag
    double scale_ = 1.0;
    bool searching_ = false;
    bool closing_ = false;  // the window was closed during a run: the program is ending
    bool centred_ = false;
    QShortcut* stopKey_ = nullptr;
};

}  // namespace quorvel
