/*
 * Wraps Qt's application-wide services in plain functions that hand back standard types. Each call
 * asks Qt afresh; the one state kept here is the flag shared by the two busy pointer functions.
 */
#include "desktop.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QUrl>

#include "text_bytes.h"

namespace quorvel {

namespace {
bool busyShown = false;
}

void SetBusyPointer(bool busy) {
    // Qt stacks override cursors, so the flag lets at most one be pushed here. Without it, the
    // calls true, true, false would leave the wait cursor showing.
    if (busy && !busyShown) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        busyShown = true;
    } else if (!busy && busyShown) {
        QGuiApplication::restoreOverrideCursor();
        busyShown = false;
    }
}

bool BusyPointerShown() { return busyShown; }

void ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

NumberSeparators UserNumberSeparators() {
    const QLocale locale;
    NumberSeparators separators;
    separators.thousands = locale.numberOptions().testFlag(QLocale::OmitGroupSeparator)
                               ? std::string()
                               : ToUtf8(locale.groupSeparator());
    separators.decimal = ToUtf8(locale.decimalPoint());
    return separators;
}

double LocalClockSeconds() {
    const QDateTime now = QDateTime::currentDateTime();
    // The UTC offset is in seconds, hence the factor 1000. At UTC+2 it adds 7,200,000 ms, so whole
    // days of the result begin at local midnight.
    const qint64 localMs = now.toMSecsSinceEpoch() + qint64(now.offsetFromUtc()) * 1000;
    return static_cast<double>(localMs) / 1000.0;
}

void SettleScreenScaling() {
    // Floor, not Round: at 1.5 Round would double every control and leave the layout to shrink
    // it by 0.75, a fraction again.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}

double ScreenPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

void OpenWebAddress(std::string_view address) {
    QDesktopServices::openUrl(QUrl(ToQString(address)));
}

}  // namespace quorvel
