#include "platform/ui/qt/ToolkitStart.h"

#include <QGuiApplication>

#include <cstdlib>
#include <string_view>

#include "platform/ui/qt/ToolkitMessages.h"

namespace platform::ui {
namespace {

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

ToolkitStart::ToolkitStart(const char* program) : program_(program != nullptr ? program : "") {
  // The toolkit itself takes an empty variable for an unset one.
  if (variable("QT_QPA_PLATFORM").empty()) {
    const bool wayland = !variable("WAYLAND_DISPLAY").empty() || variable("XDG_SESSION_TYPE") == "wayland";
    platforms_ = wayland ? "wayland;xcb;offscreen" : "xcb;offscreen";
  }
  argv_.push_back(program_.data());
  if (!platforms_.empty()) {
    argv_.push_back(option_.data());
    argv_.push_back(platforms_.data());
    // The platforms that cannot start would each leave a note; started() says where it runs instead.
    dropPlatformNotes(true);
  }
  argc_ = static_cast<int>(argv_.size());
  argv_.push_back(nullptr);
}

bool ToolkitStart::started() {
  dropPlatformNotes(false);
  return !platforms_.empty() && QGuiApplication::platformName() == QLatin1String("offscreen");
}

std::string ToolkitStart::displaySetting() {
  std::string setting;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const std::string_view value = variable(name);
    if (value.empty()) continue;
    if (!setting.empty()) setting += ", ";
    setting += std::string(name) + "=" + std::string(value);
  }
  return setting.empty() ? "no DISPLAY or WAYLAND_DISPLAY is set" : setting;
}

}  // namespace platform::ui
