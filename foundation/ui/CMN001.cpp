/*
 * A modal error dialog showing a message, suggestions, error number, program, routine, log message
 * and program version. ShowReport copies an ErrorReport into the dialog's x fields, optionally
 * hides the suggestions area, and runs the dialog; showEvent then calls FormShow, which moves
 * those fields into the widgets, so the fields must be set before the dialog is shown. The
 * constructor only builds and lays out the widgets. The window has no close button in its title
 * bar, and Escape is swallowed, so only the Close button or Return and Enter close it.
 */
#include "foundation/ui/CMN001.h"

#include <cmath>

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "foundation/ui/MainImages.h"

namespace {

const QColor kFooterBlue(0x3A, 0x5E, 0xA4);
const QColor kValueBlue(0x08, 0x37, 0x72);
const QColor kHeadingGreen(0x80, 0xFF, 0x80);
const QColor kSilver(0xE4, 0xE6, 0xEA);

// The picture on the left: a red warning sign on a pale ground.
class ErrorPicture : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // A light vertical gradient, then an octagon centred in the widget, then a white bar and dot
  // drawn on it.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, QColor(250, 250, 252));
    ground.setColorAt(1, QColor(222, 228, 238));
    p.fillRect(rect(), ground);

    // The sign is 24 pixels narrower than the widget, at most 96: at the width of 122 set for
    // Image1 this gives 96.
    const qreal size = qMin(width() - 24, 96);
    const QRectF sign((width() - size) / 2.0, (height() - size) / 2.0, size, size);
    QPainterPath octagon;
    for (int i = 0; i < 8; ++i) {
      // Corners at 22.5 + 45·i degrees, on a circle of radius size/2, give flat edges at the top,
      // bottom and sides.
      const qreal angle = (22.5 + 45.0 * i) * M_PI / 180.0;
      const QPointF corner(sign.center().x() + size / 2 * std::cos(angle),
                           sign.center().y() + size / 2 * std::sin(angle));
      if (i == 0) {
        octagon.moveTo(corner);
      } else {
        octagon.lineTo(corner);
      }
    }
    octagon.closeSubpath();
    p.setPen(QPen(QColor(120, 0, 0), 2));
    p.setBrush(QColor(200, 30, 30));
    p.drawPath(octagon);

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // With size 96 the bar is 12 wide, runs from 20% to 60% of the sign's height, and the dot sits
    // at 75%.
    const qreal bar = size / 8;
    p.drawRoundedRect(QRectF(sign.center().x() - bar / 2, sign.top() + size * 0.2, bar, size * 0.4), bar / 3,
                      bar / 3);
    p.drawEllipse(QPointF(sign.center().x(), sign.top() + size * 0.75), bar * 0.6, bar * 0.6);
  }
};

QWidget* panel(QWidget* parent, const QColor& colour) {
  auto* w = new QWidget(parent);
  // Without automatic fill the palette's window colour would not be painted.
  w->setAutoFillBackground(true);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, colour);
  w->setPalette(palette);
  return w;
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QLabel* valueBox(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFrameShape(QFrame::Box);
  // The value can be selected with the mouse and copied, but not edited.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kValueBlue);
  label->setPalette(palette);
  return label;
}

QTextEdit* readOnlyMemo(QWidget* parent) {
  auto* memo = new QTextEdit(parent);
  memo->setReadOnly(true);
  // Plain text only, with a vertical scroll bar always present and lines wrapped instead of
  // scrolled sideways.
  memo->setAcceptRichText(false);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return memo;
}

// Carriage returns as line breaks.
QString displayText(const std::string& text) {
  QString out = QString::fromStdString(text);
  // "\r\n" must be replaced before a single "\r", or it would give two line breaks: "a\r\nb\rc"
  // gives "a\nb\nc".
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

}  // namespace

TfrmCMN001::TfrmCMN001(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("System Error"));
  // With CustomizeWindowHint and only the title hint, the title bar has no close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  resize(559, 411);

  // Picture and the three areas.
  Image1 = new ErrorPicture(this);
  Image1->setFixedWidth(122);

  AdvPanel1 = panel(this, kSilver);
  edMessage = readOnlyMemo(AdvPanel1);
  edMessage->setFixedHeight(133);
  edMessage->setFocusPolicy(Qt::NoFocus);
  QFont messageFont(QStringLiteral("Tahoma"), 11);
  messageFont.setBold(true);
  edMessage->setFont(messageFont);

  pnlComments = panel(AdvPanel1, Qt::white);
  cxLabel1 = new QLabel(QStringLiteral("Suggestions / Solutions"), pnlComments);
  cxLabel1->setFixedHeight(24);
  cxLabel1->setAlignment(Qt::AlignCenter);
  cxLabel1->setAutoFillBackground(true);
  QFont headingFont = cxLabel1->font();
  headingFont.setBold(true);
  cxLabel1->setFont(headingFont);
  QPalette headingPalette = cxLabel1->palette();
  headingPalette.setColor(QPalette::Window, kHeadingGreen);
  cxLabel1->setPalette(headingPalette);
  memComment = readOnlyMemo(pnlComments);

  pnlCodes = panel(AdvPanel1, Qt::white);
  pnlCodes->setFixedHeight(82);
  lblErrorNo = valueBox(pnlCodes);
  lblPrgName = valueBox(pnlCodes);
  lblRoutine = valueBox(pnlCodes);
  lblLogMsg = valueBox(pnlCodes);

  // Footer and status bar.
  AdvPanel4 = panel(this, kFooterBlue);
  AdvPanel4->setFixedHeight(38);
  btnClose = new QPushButton(QIcon(MainImage(91)), QStringLiteral("Close"), AdvPanel4);
  btnClose->setFixedSize(99, 28);
  // The button does not become the dialog's default; Return and Enter are handled by acClose.
  btnClose->setAutoDefault(false);

  StatusBar1 = panel(this, Qt::white);
  StatusBar1->setFixedHeight(21);
  const int panelWidths[] = {80, 150, 100};
  // panelWidths is indexed with the same i, so it needs a width for each status panel.
  for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
    StatusPanels[i] = new QLabel(StatusBar1);
    StatusPanels[i]->setFixedWidth(panelWidths[i]);
    StatusPanels[i]->setAlignment(Qt::AlignCenter);
    StatusPanels[i]->setFrameShape(QFrame::StyledPanel);
  }
  StatusPanels[0]->setText(QStringLiteral("CMN001"));
  StatusPanels[0]->setAutoFillBackground(true);
  QPalette dark = StatusPanels[0]->palette();
  dark.setColor(QPalette::Window, QColor(64, 64, 64));
  dark.setColor(QPalette::WindowText, Qt::white);
  StatusPanels[0]->setPalette(dark);
  StatusPanels[2]->setText(QStringLiteral("System Error"));

  acClose = new QAction(QStringLiteral("Close"), this);
  // Return and keypad Enter both trigger Close; the action is added to the dialog, so it works
  // wherever the focus is inside it.
  acClose->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  addAction(acClose);

  // Layout.
  auto* comments = new QVBoxLayout(pnlComments);
  comments->setContentsMargins(0, 0, 0, 0);
  comments->setSpacing(0);
  comments->addWidget(cxLabel1);
  comments->addWidget(memComment);

  auto* codes = new QGridLayout(pnlCodes);
  codes->setContentsMargins(6, 4, 6, 4);
  codes->setVerticalSpacing(3);
  codes->addWidget(caption(QStringLiteral("Error Number"), pnlCodes), 0, 0);
  codes->addWidget(lblErrorNo, 0, 1);
  codes->addWidget(caption(QStringLiteral("Program Name"), pnlCodes), 0, 2);
  codes->addWidget(lblPrgName, 0, 3);
  codes->addWidget(caption(QStringLiteral("Routine"), pnlCodes), 1, 0);
  codes->addWidget(lblRoutine, 1, 1, 1, 3);
  codes->addWidget(caption(QStringLiteral("Log Message"), pnlCodes), 2, 0);
  codes->addWidget(lblLogMsg, 2, 1, 1, 3);
  codes->setColumnStretch(1, 1);
  codes->setColumnStretch(3, 1);

  auto* areas = new QVBoxLayout(AdvPanel1);
  areas->setContentsMargins(4, 4, 4, 4);
  areas->setSpacing(4);
  areas->addWidget(edMessage);
  // The suggestions take any spare height while they are shown.
  areas->addWidget(pnlComments, 1);
  areas->addStretch(0);  // takes the room of hidden suggestions
  areas->addWidget(pnlCodes);

  auto* footer = new QHBoxLayout(AdvPanel4);
  footer->setContentsMargins(0, 0, 10, 0);
  footer->addStretch(1);
  footer->addWidget(btnClose);

  auto* status = new QHBoxLayout(StatusBar1);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(2);
  for (auto* p : StatusPanels) status->addWidget(p);
  status->addStretch(1);

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  body->addWidget(Image1);
  body->addWidget(AdvPanel1, 1);

  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(0, 0, 0, 0);
  window->setSpacing(0);
  window->addLayout(body, 1);
  window->addWidget(AdvPanel4);
  window->addWidget(StatusBar1);

  // The button and the action both end in btnCloseClick, which accepts the dialog.
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  connect(acClose, &QAction::triggered, this, [this] { btnCloseClick(); });
}

void TfrmCMN001::FormShow() {
  StatusPanels[1]->setText(QStringLiteral("Version : ") + QString::fromStdString(xVersion));
  edMessage->setPlainText(displayText(xMessage));
  // Selecting all text makes setAlignment centre every paragraph; moving the cursor to the start
  // then removes the selection.
  edMessage->selectAll();
  edMessage->setAlignment(Qt::AlignCenter);
  edMessage->moveCursor(QTextCursor::Start);
  memComment->setPlainText(displayText(xComment));
  lblErrorNo->setText(QString::fromStdString(xErrorNo));
  lblPrgName->setText(QString::fromStdString(xPrgName));
  lblRoutine->setText(QString::fromStdString(xRoutine));
  lblLogMsg->setText(QString::fromStdString(xLogMsg));
}

// exec in ShowReport returns once this runs.
void TfrmCMN001::btnCloseClick() { accept(); }

void TfrmCMN001::showEvent(QShowEvent* event) {
  // The widgets are filled before the base class shows the dialog, on every show.
  FormShow();
  QDialog::showEvent(event);
}

void TfrmCMN001::keyPressEvent(QKeyEvent* event) {
  // Only Close and Enter close the window.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmCMN001::ShowReport(const platform::ui::ErrorReport& report) {
  // A dialog without a parent, living only for this call; exec blocks until Close or Enter.
  TfrmCMN001 dialog;
  dialog.xErrorNo = report.errorNo;
  dialog.xMessage = report.message;
  dialog.xComment = report.comment;
  dialog.xRoutine = report.routine;
  dialog.xPrgName = report.prgName;
  dialog.xVersion = report.version;
  dialog.xLogMsg = report.logMsg;
  // With the suggestions hidden the height drops from 411 to 320, and the stretch below them takes
  // the remaining room.
  if (!report.showComments) {
    dialog.pnlComments->hide();
    dialog.resize(dialog.width(), 320);
  }
  dialog.exec();
}
