#include "platform/ui/qt/ToolkitMessages.h"

#include <QString>
#include <QtGlobal>

namespace platform::ui {
namespace {

QtMessageHandler passOn = nullptr;

bool harmless(QtMsgType type, const QString& message) {
  return type == QtWarningMsg &&
         (message == QLatin1String("This plugin does not support propagateSizeHints()") ||
          message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '")));
}

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!harmless(type, message)) passOn(type, context, message);
}

}  // namespace

void dropHarmlessToolkitNotes() {
  const QtMessageHandler before = qInstallMessageHandler(filter);
  if (before != filter) passOn = before;
}

}  // namespace platform::ui
