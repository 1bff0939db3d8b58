/*
 * Shows each dialog as a modal QMessageBox over the active window. When headless, it writes the
 * dialog to standard error through a StderrPresenter instead. Headless is decided from the running
 * platform at construction and can be changed later. Error reports go to the installed
 * error-report window when there is one, and otherwise to a message box holding describe's text.
 * Cursors map onto the application's override cursor.
 */
#include "platform/ui/qt/QtPresenter.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

namespace platform::ui {
namespace {

// Decided by the platform the toolkit started, not by the variable that may
// have asked for it; without an application nothing can be shown at all.
bool offscreenPlatform() {
  return QGuiApplication::instance() == nullptr || QGuiApplication::platformName() == QLatin1String("offscreen");
}

// Carriage returns (alone or before a line feed) as line breaks.
QString displayText(const std::string& text) {
  QString out = QString::fromStdString(text);
  // The "\r\n" pairs are replaced first, so each pair becomes one break and not two.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

QMessageBox::Icon icon(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

void runMessageBox(QMessageBox::Icon kind, const QString& caption, const QString& text) {
  // A null active window leaves the box without a parent.
  QMessageBox box(kind, caption, text, QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

}  // namespace

QtPresenter::QtPresenter() : headless_(offscreenPlatform()) {}

void QtPresenter::processMessages() {
  // Without an application there is no event loop to run, so the call does nothing.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void QtPresenter::showErrorReport(const ErrorReport& report) {
  if (headless_) {
    stderr_.showErrorReport(report);
  } else if (errorReportWindow_) {
    errorReportWindow_(report);
  } else {
    runMessageBox(QMessageBox::Critical, QStringLiteral("System Error"), displayText(describe(report)));
  }
}

void QtPresenter::showMessageDialog(MessageKind kind, const std::string& text) {
  if (headless_) {
    stderr_.showMessageDialog(kind, text);
    return;
  }
  runMessageBox(icon(kind), QString::fromLatin1(kindName(kind)), displayText(text));
}

void QtPresenter::showMessageBox(const std::string& caption, const std::string& text, MessageKind kind) {
  if (headless_) {
    stderr_.showMessageBox(caption, text, kind);
    return;
  }
  runMessageBox(icon(kind), QString::fromStdString(caption), displayText(text));
}

void QtPresenter::setCursor(Cursor cursor) {
  if (QGuiApplication::instance() == nullptr) return;
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (cursor) {
    case Cursor::Default:
      while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
      return;
    case Cursor::Busy: shape = Qt::WaitCursor; break;
    case Cursor::Hand: shape = Qt::PointingHandCursor; break;
    case Cursor::Sql: shape = Qt::BusyCursor; break;
  }
  // Changing the top of the stack instead of pushing keeps repeated calls from piling up levels
  // that Default would then have to remove.
  if (QGuiApplication::overrideCursor() != nullptr) {
    QGuiApplication::changeOverrideCursor(QCursor(shape));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(shape));
  }
}

}  // namespace platform::ui
