/*
 * Sends the toolkit's log messages through filter. filter always drops the two harmless warnings,
 * drops the qt.qpa platform notes while dropPlatformNotes is on, and hands everything else to the
 * earlier handler.
 */
#include "platform/ui/qt/ToolkitMessages.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

namespace platform::ui {
namespace {

QtMessageHandler passOn = nullptr;
// The toolkit may write a message on a thread of its own.
std::atomic<bool> droppingPlatformNotes{false};

bool platformNote(QtMsgType type, const QMessageLogContext& context) {
  // Only the first six characters of the category are compared, so every category under qt.qpa
  // matches.
  return type != QtFatalMsg && context.category != nullptr && qstrncmp(context.category, "qt.qpa", 6) == 0;
}

bool harmless(QtMsgType type, const QString& message) {
  return type == QtWarningMsg &&
         (message == QLatin1String("This plugin does not support propagateSizeHints()") ||
          message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '")));
}

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (harmless(type, message) || (droppingPlatformNotes && platformNote(type, context))) return;
  passOn(type, context, message);
}

}  // namespace

void dropHarmlessToolkitNotes() {
  const QtMessageHandler before = qInstallMessageHandler(filter);
  // A second call would otherwise record filter as its own successor and loop forever.
  if (before != filter) passOn = before;
}

void dropPlatformNotes(bool drop) { droppingPlatformNotes = drop; }

}  // namespace platform::ui
