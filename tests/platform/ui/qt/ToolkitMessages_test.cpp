/*
 * Checks the filter that dropHarmlessToolkitNotes puts in front of the installed Qt message
 * handler. In these cases only two warning notes are swallowed, and each other message reaches the
 * recording handler once, with its type and text unchanged. Matching depends on both type and
 * text: the same note sent as critical, info or debug passes, and so does a note with extra words
 * appended or a different complaint about the runtime directory. The XDG note is dropped whatever
 * directory it names.
 */
#include "platform/ui/qt/ToolkitMessages.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

namespace {

// One message as the recording handler received it.
struct Message {
  QtMsgType type;
  std::string text;
};

// Global because a Qt message handler is a plain function with no context to carry a recorder.
std::vector<Message> passedOn;

void record(QtMsgType type, const QMessageLogContext&, const QString& message) {
  passedOn.push_back({type, message.toStdString()});
}

// Messages as the toolkit writes them, reaching the filter in front of a
// recording handler.
class ToolkitNotes : public ::testing::Test {
 protected:
  // The recorder is installed first so the filter, installed after it, sits in front and passes
  // messages on to it.
  void SetUp() override {
    passedOn.clear();
    qInstallMessageHandler(record);
    platform::ui::dropHarmlessToolkitNotes();
  }
  // Passing nullptr restores Qt's default handler for later tests.
  void TearDown() override { qInstallMessageHandler(nullptr); }

  // Uses "%s" so a percent sign in the text is not read as a format directive.
  static void write(QtMsgType type, const char* text) {
    QMessageLogger logger;
    switch (type) {
      case QtWarningMsg: logger.warning("%s", text); break;
      case QtCriticalMsg: logger.critical("%s", text); break;
      case QtInfoMsg: logger.info("%s", text); break;
      default: logger.debug("%s", text); break;
    }
  }
};

TEST_F(ToolkitNotes, DropsTheTwoHarmlessNotesAndPassesOnEveryOtherMessage) {
  struct Case {
    QtMsgType type;
    const char* text;
    bool passed;
  };
  const Case cases[] = {
      {QtWarningMsg, "This plugin does not support propagateSizeHints()", false},
      {QtWarningMsg, "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", false},
      {QtWarningMsg, "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-corvane'", false},
      {QtWarningMsg, "QStandardPaths: wrong permissions on runtime directory /tmp/runtime-root, 0755 instead of 0700",
       true},
      {QtWarningMsg, "This plugin does not support propagateSizeHints() for this window", true},
      {QtWarningMsg, "QFont::setPointSize: Point size <= 0 (0), must be greater than 0", true},
      {QtCriticalMsg, "This plugin does not support propagateSizeHints()", true},
      {QtInfoMsg, "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", true},
      {QtDebugMsg, "This plugin does not support propagateSizeHints()", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared per case so each count covers only this one message.
    passedOn.clear();
    write(c.type, c.text);
    if (!c.passed) {
      EXPECT_TRUE(passedOn.empty());
      continue;
    }
    ASSERT_EQ(passedOn.size(), 1u);
    EXPECT_EQ(passedOn[0].type, c.type);
    EXPECT_EQ(passedOn[0].text, c.text);
  }
}

}  // namespace
