/*
 * Runs the avatar editor. A loaded JPEG is kept in source_, scaled into working_ at the displayed
 * size and shown in a fixed-size scroll box under a draggable square frame. frame_ holds the
 * geometry (displayed size, frame position, scroll offset, zoom limits), and the widgets are only
 * placed from it. Each load, key move, zoom and drag release ends in cut(): it clamps the frame,
 * syncs the frame widget and scroll bars, copies the square from working_ and pushes it to
 * img_my_avatar and to the own-avatar images of the other open windows. placing_ marks scroll
 * changes made by the editor, so only the player's scrolling is written back to frame_. Upload
 * encodes the cut, stores local copies and sends it through the account handlers.
 */
#include "ui/account/set_my_avatar.h"

#include "core/account/account_handlers.h"
#include "core/account/player_names.h"
#include "core/session/client_core.h"
#include "ui/account/my_account.h"
#include "ui/game/game_entry_confirmation.h"
#include "ui/game/my_dashboard.h"
#include "ui/session/options_window.h"
#include "ui/table/roulette_window.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/picture.h"
#include "ui/windows.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace dk {
namespace {

// Every title begins with "Set My Avatar"; tail carries the state text after it.
QString caption(const QString &tail = QString())
{
    return QStringLiteral("Set My Avatar") + tail;
}

// The scroll box shows this much of the picture.
constexpr QSize kViewport(560, 440);

// The hint serves as both tooltip and accessible name, while the visible text stays short.
QPushButton *button(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    return b;
}

// The selection frame: a teal outline with its caption, see-through, so the
// picture under it shows.
class SelectionFrame : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Painted by hand instead of by QLabel and with no background fill, so only the outline and
    // the caption box cover the picture.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor teal(0x00, 0x80, 0x80);
        p.setPen(QPen(teal, 3));
        // The rectangle is inset by half the 3-pixel pen width, so the whole stroke falls inside
        // the widget.
        p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        // The caption's text box is widened by 6 pixels on each side and 3 above and below, then
        // centred on the frame.
        const QRect caption = p.fontMetrics().boundingRect(text()).adjusted(-6, -3, 6, 3);
        const QRect box(rect().center() - caption.center(), caption.size());
        p.fillRect(box, QColor(0x00, 0x80, 0x80, 170));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, text());
    }
};

QString size_text(QSize size)
{
    return QStringLiteral("Width:%1 Height:%2").arg(size.width()).arg(size.height());
}

} // namespace

Tf_set_my_avatar::Tf_set_my_avatar(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_set_my_avatar"));
    setWindowTitle(caption());
    // The account window is modal; as its own window the editor still takes
    // input beside it.
    if (ctx.windows.my_account)
        setParent(ctx.windows.my_account, Qt::Window);
    setFocusPolicy(Qt::StrongFocus);

    scbx_my_tmp_avatar = new QScrollArea(this);
    scbx_my_tmp_avatar->setObjectName(QStringLiteral("scbx_my_tmp_avatar"));
    scbx_my_tmp_avatar->setFocusPolicy(Qt::NoFocus);
    scbx_my_tmp_avatar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scbx_my_tmp_avatar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scbx_my_tmp_avatar->setBackgroundRole(QPalette::Dark);
    // Created without a parent; setWidget below hands it to the scroll area.
    img_my_tmp_avatar = new QLabel;
    img_my_tmp_avatar->setObjectName(QStringLiteral("img_my_tmp_avatar"));
    img_my_tmp_avatar->setAccessibleName(QStringLiteral("Loaded picture"));
    img_my_tmp_avatar->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scbx_my_tmp_avatar->setWidget(img_my_tmp_avatar);
    // The fixed size adds the two always-on bars and the frame on both sides, so the visible area
    // is exactly kViewport. Example: a bar extent of 16 and a frame width of 1 give 560 + 16 + 2 =
    // 578 by 440 + 16 + 2 = 458.
    const int bar = scbx_my_tmp_avatar->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int edge = 2 * scbx_my_tmp_avatar->frameWidth();
    scbx_my_tmp_avatar->setFixedSize(kViewport + QSize(bar + edge, bar + edge));

    // The frame is a child of the picture label, so its position is in picture coordinates and it
    // scrolls along with the picture.
    pnl_my_tmp_avatar = new SelectionFrame(QStringLiteral("Move the rectangle"), img_my_tmp_avatar);
    pnl_my_tmp_avatar->setObjectName(QStringLiteral("pnl_my_tmp_avatar"));
    pnl_my_tmp_avatar->setAccessibleName(QStringLiteral("Move the rectangle"));
    pnl_my_tmp_avatar->setFixedSize(AvatarFrame::kSide, AvatarFrame::kSide);
    pnl_my_tmp_avatar->setCursor(Qt::SizeAllCursor);
    // Mouse events on the frame reach eventFilter, which drags it.
    pnl_my_tmp_avatar->installEventFilter(this);

    img_my_avatar_resized = new AvatarImage(QStringLiteral("img_my_avatar_resized"), this);
    // Kept hidden; show_displayed still gives it every new working_ picture.
    img_my_avatar_resized->hide();
    img_my_avatar = new AvatarImage(QStringLiteral("img_my_avatar"), this);
    img_my_avatar->setFixedSize(AvatarFrame::kSide, AvatarFrame::kSide);
    img_my_avatar->hide();

    pnl_set_my_avatar_buttons = new QWidget(this);
    pnl_set_my_avatar_buttons->setObjectName(QStringLiteral("pnl_set_my_avatar_buttons"));
    btn_load_my_avatar = button(QStringLiteral("btn_load_my_avatar"), QStringLiteral("Load"), QStringLiteral("Load My Avatar"),
                                pnl_set_my_avatar_buttons);
    btn_minimize_my_avatar = button(QStringLiteral("btn_minimize_my_avatar"), QStringLiteral("Zoom Out"),
                                    QStringLiteral("Minimize My Avatar"), pnl_set_my_avatar_buttons);
    btn_maximize_my_avatar = button(QStringLiteral("btn_maximize_my_avatar"), QStringLiteral("Zoom In"),
                                    QStringLiteral("Maximize My Avatar"), pnl_set_my_avatar_buttons);
    btn_upload_my_avatar = button(QStringLiteral("btn_upload_my_avatar"), QStringLiteral("Upload"),
                                  QStringLiteral("Upload My Avatar"), pnl_set_my_avatar_buttons);
    auto *buttons = new QHBoxLayout(pnl_set_my_avatar_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {btn_load_my_avatar, btn_minimize_my_avatar, btn_maximize_my_avatar, btn_upload_my_avatar}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The stretch goes in at index 3, ahead of Upload, which pushes Upload to the far end away
    // from the other three buttons.
    buttons->insertStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scbx_my_tmp_avatar);
    layout->addWidget(pnl_set_my_avatar_buttons);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btn_load_my_avatar, &QPushButton::clicked, this, &Tf_set_my_avatar::btn_load_my_avatarClick);
    connect(btn_maximize_my_avatar, &QPushButton::clicked, this, &Tf_set_my_avatar::btn_maximize_my_avatarClick);
    connect(btn_minimize_my_avatar, &QPushButton::clicked, this, &Tf_set_my_avatar::btn_minimize_my_avatarClick);
    connect(btn_upload_my_avatar, &QPushButton::clicked, this, &Tf_set_my_avatar::btn_upload_my_avatarClick);
    connect(ctx.core.account_handlers.get(), &AccountHandlers::avatar_upload_answered, this, [this](const QString &code) {
        // A refusal leaves the editor open with its buttons disabled.
        if (code == u"0")
            hide();
    });
    // The box scrolls by its bars and the wheel too; the frame is kept in
    // view from what the player sees, not from where the editor last put it.
    for (QScrollBar *bar : {scbx_my_tmp_avatar->horizontalScrollBar(), scbx_my_tmp_avatar->verticalScrollBar()}) {
        // Both bars store the full pair, so a change on either axis records the whole offset.
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!placing_)
                frame_.set_scroll({scbx_my_tmp_avatar->horizontalScrollBar()->value(),
                                   scbx_my_tmp_avatar->verticalScrollBar()->value()});
        });
    }
    // The viewport is set before clear_picture, which places the empty picture from frame_.
    frame_.set_viewport(kViewport);
    clear_picture();
}

void Tf_set_my_avatar::open_beside_account()
{
    show();
    raise();
    activateWindow();
    QWidget *account = ctx_.windows.my_account;
    const QScreen *s = account ? account->screen() : screen();
    // Without an account window or a screen, the editor is only shown and raised where it is.
    if (!account || !s)
        return;
    const QRect area = s->availableGeometry();
    const QSize a = account->frameGeometry().size();
    const QSize e = frameGeometry().size();
    // The pair's combined width is centred, with the account on the left and the editor right
    // beside it, both top-aligned and centred by the account's height. Example: an area 1920 wide
    // at x 0, an account 600 wide and an editor 620 wide give x = (1920 - 600 - 620) / 2 = 350,
    // with the editor at 950.
    const QPoint at(area.x() + (area.width() - a.width() - e.width()) / 2, area.y() + (area.height() - a.height()) / 2);
    account->move(at);
    move(at.x() + a.width(), at.y());
}

void Tf_set_my_avatar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restored from the task bar, the editor goes on where the player was;
    // only an opening starts it afresh.
    if (event->spontaneous())
        return;
    setWindowTitle(caption(QStringLiteral(" | Load Your Avatar and Upload It to Server")));
    // Each opening by the program drops the old picture and cut, re-enables the buttons an upload
    // disabled, and hides zoom and upload until a picture loads.
    clear_picture();
    pnl_set_my_avatar_buttons->setEnabled(true);
    set_zoom_buttons_visible(false);
    setFocus();
}

void Tf_set_my_avatar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A drag ends on every hide, minimising included, so a release lost while hidden cannot leave
    // the frame following the mouse.
    dragging_ = false;
    // Minimised, it is still open: the mirrors keep the cut.
    if (event->spontaneous())
        return;
    // Back to the saved avatar (or the default picture) everywhere, and the
    // account window to the middle of the screen again.
    if (QWidget *account = ctx_.windows.my_account; account && account->isVisible()) {
        if (const QScreen *s = account->screen())
            account->move(s->availableGeometry().center() - account->rect().center());
    }
    Q_EMIT ctx_.core.session.own_avatar_changed();
}

void Tf_set_my_avatar::btn_load_my_avatarClick()
{
    const QString path =
        ctx_.desktop.open_file_name(this, QStringLiteral("Open Image"), QStringLiteral("All (*.jpg *.jpeg *.JPG *.JPEG)"));
    // An empty answer changes nothing.
    if (!path.isEmpty())
        load_picture(path);
}

void Tf_set_my_avatar::load_picture(const QString &path)
{
    const QFileInfo chosen(path);
    // The current picture stays when the new file cannot be read as a JPEG.
    const QImage picture = load_jpeg_picture(path);
    if (picture.isNull()) {
        ctx_.desktop.inform(this, QStringLiteral("This file is not a JPEG picture that can be read:\n") + chosen.fileName());
        return;
    }
    // The loaded picture as a bitmap beside the avatars, under a name the
    // avatar cache would also accept.
    const QString work_name = chosen.completeBaseName();
    // The copy is written only with a usable base name and a known avatars folder. It happens
    // before the size check, so even a picture refused below is written, and a failed save does
    // not stop the load.
    if (usable_as_file_name(work_name) && !ctx_.core.session.avatars_folder.isEmpty())
        picture.convertToFormat(QImage::Format_ARGB32).save(ctx_.core.session.avatars_folder + work_name + QStringLiteral(".bmp"), "BMP");

    // frame_ judges the picture by its size alone. On refusal the old picture is dropped too, not
    // only the new one.
    if (!frame_.load(picture.size())) {
        setWindowTitle(caption(QStringLiteral(" | Error: Wrong Image Size")));
        set_zoom_buttons_visible(false);
        clear_picture();
        ctx_.desktop.inform(this, QStringLiteral("The minimum image size should be 300 x 300 pixels"));
        return;
    }
    setWindowTitle(caption(QStringLiteral(" | Image Loaded Successfully | ") + size_text(picture.size())));
    set_zoom_buttons_visible(true);
    // source_ stays as loaded for every later zoom; working_ starts at full size.
    source_ = picture;
    working_ = picture;
    show_displayed();
    // The first cut places the frame and fills the preview and the mirrors from the new picture.
    cut();
}

void Tf_set_my_avatar::btn_maximize_my_avatarClick()
{
    zoom(true);
}

void Tf_set_my_avatar::btn_minimize_my_avatarClick()
{
    zoom(false);
}

void Tf_set_my_avatar::zoom(bool in)
{
    // Without a picture, the buttons and the + and - keys do nothing.
    if (!frame_.loaded())
        return;
    if (in ? frame_.zoom_in() : frame_.zoom_out()) {
        // Every step scales from source_, not from the previous working_, so repeated zooms do not
        // stack scaling losses.
        working_ = source_.scaled(frame_.displayed(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        setWindowTitle(caption(QStringLiteral(" | Image Size | ") + size_text(frame_.displayed())));
        show_displayed();
    } else {
        // A refused step keeps the picture, names the limit in the title and beeps.
        setWindowTitle(caption(in ? QStringLiteral(" | Image | Maximize Disabled")
                                  : QStringLiteral(" | Image | Minimize Disabled")));
        ctx_.core.sound.beep();
    }
    // Runs after either outcome, so the frame is clamped against the new displayed size.
    cut();
}

void Tf_set_my_avatar::btn_upload_my_avatarClick()
{
    // The upload takes the square shown in img_my_avatar; before any cut it is null and nothing
    // happens.
    const QImage square = img_my_avatar->picture();
    if (square.isNull())
        return;
    // Only an opening by the program enables these again, in showEvent.
    pnl_set_my_avatar_buttons->setEnabled(false);
    const SessionState &s = ctx_.core.session;
    // One encoding serves the local .jpg and the upload, so both hold the same bytes.
    const QByteArray jpeg = encode_avatar_jpeg(square);
    if (usable_as_file_name(s.my_player_name) && !s.avatars_folder.isEmpty()) {
        const QString base = s.avatars_folder + s.my_player_name;
        square.convertToFormat(QImage::Format_ARGB32).save(base + QStringLiteral(".bmp"), "BMP");
        // Written whole or not at all: the mirrors may load it any moment.
        QSaveFile file(base + QStringLiteral(".jpg"));
        // A failed open or short write leaves the old .jpg untouched, because QSaveFile discards
        // uncommitted data.
        if (file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size())
            file.commit();
    }
    // Sent even when no local copy could be written.
    ctx_.core.account_handlers->upload_avatar(jpeg);
}

void Tf_set_my_avatar::clear_picture()
{
    // frame_ forgets its picture, so frame_.loaded() turns false and keys, drags and zoom stop
    // acting.
    source_ = QImage();
    working_ = QImage();
    frame_.forget();
    img_my_avatar->set_picture(QImage());
    img_my_avatar_resized->set_picture(QImage());
    show_displayed();
}

void Tf_set_my_avatar::show_displayed()
{
    // The box clamps the old picture's scroll position to the new size on
    // the way; the frame's own (the top left) is the one that counts.
    const QScopedValueRollback placing(placing_, true);
    img_my_avatar_resized->set_picture(working_);
    img_my_tmp_avatar->setPixmap(QPixmap::fromImage(working_));
    // Without a picture the box shows nothing to scroll and the frame sits
    // in its middle.
    img_my_tmp_avatar->resize(working_.isNull() ? kViewport : working_.size());
    // Set while placing_ is on, so these values are not written back into frame_.
    scbx_my_tmp_avatar->horizontalScrollBar()->setValue(frame_.scroll().x());
    scbx_my_tmp_avatar->verticalScrollBar()->setValue(frame_.scroll().y());
    pnl_my_tmp_avatar->move(frame_.position());
}

void Tf_set_my_avatar::cut()
{
    const QScopedValueRollback placing(placing_, true);
    // frame_ decides the square copied from working_. With an empty square or no picture, the
    // widgets are still placed but nothing is cut.
    const QRect square = frame_.clamp();
    pnl_my_tmp_avatar->move(frame_.position());
    scbx_my_tmp_avatar->horizontalScrollBar()->setValue(frame_.scroll().x());
    scbx_my_tmp_avatar->verticalScrollBar()->setValue(frame_.scroll().y());
    if (square.isEmpty() || working_.isNull())
        return;
    const QImage cut = working_.copy(square);
    img_my_avatar->set_picture(cut);
    // Each mirror gets the same image as img_my_avatar.
    for (AvatarImage *mirror : own_avatar_mirrors())
        mirror->set_picture(cut);
}

void Tf_set_my_avatar::set_zoom_buttons_visible(bool visible)
{
    // Load always stays visible; the other three appear only with a picture.
    for (QPushButton *b : {btn_maximize_my_avatar, btn_minimize_my_avatar, btn_upload_my_avatar})
        b->setVisible(visible);
}

QList<AvatarImage *> Tf_set_my_avatar::own_avatar_mirrors() const
{
    const Windows &w = ctx_.windows;
    QList<AvatarImage *> mirrors;
    // Only these five windows are searched, and a null one is skipped. Inside each, every
    // AvatarImage with follows_own_avatar set is taken.
    const QWidget *windows[] = {w.my_account, w.my_dashboard, w.options, w.roulette, w.game_entry_confirmation};
    for (const QWidget *window : windows) {
        if (!window)
            continue;
        for (AvatarImage *image : window->findChildren<AvatarImage *>()) {
            if (image->follows_own_avatar())
                mirrors << image;
        }
    }
    return mirrors;
}

void Tf_set_my_avatar::keyPressEvent(QKeyEvent *event)
{
    if (!frame_.loaded()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift moves ten pixels per press; otherwise the step is one.
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Left: frame_.move_by({-step, 0}); break;
    case Qt::Key_Right: frame_.move_by({step, 0}); break;
    case Qt::Key_Up: frame_.move_by({0, -step}); break;
    case Qt::Key_Down: frame_.move_by({0, step}); break;
    case Qt::Key_Plus:
    // Returns at once, because zoom ends in its own cut.
    case Qt::Key_Equal: zoom(true); return;
    case Qt::Key_Minus: zoom(false); return;
    // Other keys go to QWidget with no cut.
    default: QWidget::keyPressEvent(event); return;
    }
    cut();
}

bool Tf_set_my_avatar::eventFilter(QObject *watched, QEvent *event)
{
    // Events on other objects, and all events before a picture loads, take the default path, so
    // the frame cannot be dragged over an empty box.
    if (watched != pnl_my_tmp_avatar || !frame_.loaded())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *e = static_cast<QMouseEvent *>(event);
        // Other buttons fall through to the default handling.
        if (e->button() != Qt::LeftButton)
            break;
        dragging_ = true;
        // Global positions keep the offset right while the frame itself moves under the cursor.
        grab_point_ = e->globalPosition();
        grab_position_ = frame_.position();
        return true;
    }
    case QEvent::MouseMove:
        if (dragging_) {
            const QPointF moved = static_cast<QMouseEvent *>(event)->globalPosition() - grab_point_;
            // During a drag only the frame widget moves; the square is cut once, on release.
            frame_.move_to(grab_position_ + moved.toPoint());
            pnl_my_tmp_avatar->move(frame_.position());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            dragging_ = false;
            cut();
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dk
