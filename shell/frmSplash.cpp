/*
 * A frameless splash window that shows the brand's banner, the title, the version, the company and
 * legal texts, and two notices. ShowDialog asks mRule whether to appear. If so, it sizes the
 * window to its texts, places it against its owner, shows it, lets it paint and starts a
 * one-second timer. On each tick mRule decides whether to hide; when it says yes, the timer stops,
 * the window hides, the saved transient parent is put back and Hidden is emitted. frmMain calls
 * ShowDialog at the start of Load and InitalizeHideDialog at its end.
 */
#include "frmSplash.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "BrandTexts.h"
#include "Clock.h"
#include "FStr.h"
#include "LocalizeForm.h"
#include "ShellIcons.h"
#include "ShellLanguage.h"
#include "ShellTexts.h"
#include "ShellVersion.h"
#include "SplashPlacement.h"

namespace {

// The picture at most this wide, in device-independent pixels; the window is as wide as the brand banner.
constexpr int kPictureWidth = 400;

// Word wrap lets a notice longer than the window's width take more lines instead of widening the
// window.
QLabel* wrapped(const QString& caption) {
    auto* label = new QLabel(caption);
    label->setWordWrap(true);
    return label;
}

}  // namespace

frmSplash::frmSplash(qint32 vendor, Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), mClock(clock), mRule(clock) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("[101]"));
    const qint32 language = MessageLanguage();
    const BrandTexts brand(vendor);

    imgBrand = new QLabel;
    QPixmap picture = ShellPicture(brand.PictureName());
    if (!picture.isNull()) {
        // Compared in device-independent pixels, so a picture 800 pixels wide at ratio 2 counts as
        // 400 and is left alone. scaledToWidth works in device pixels, hence the product: at ratio
        // 2 a larger picture goes to 800.
        const QSize side = picture.deviceIndependentSize().toSize();
        if (side.width() > kPictureWidth)
            picture = picture.scaledToWidth(int(kPictureWidth * picture.devicePixelRatio()),
                                            Qt::SmoothTransformation);
        imgBrand->setPixmap(picture);
    }
    // With no picture the label is hidden, and the spacing under it is 0.
    imgBrand->setVisible(!picture.isNull());

    lblTitle = new QLabel(QStringLiteral("[101]"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    const AppVersion version = ShellVersion();
    lblVersion =
        new QLabel(FStr(shellTexts(), language, 106, version.Major, version.Minor, version.Revision));
    lblCompany = new QLabel(FStr(shellTexts(), language, brand.CompanyText()));
    lblLegal = new QLabel(FStr(shellTexts(), language, brand.LegalText()));
    lblNotice1 = wrapped(QStringLiteral("[104]"));
    lblNotice2 = wrapped(QStringLiteral("[105]"));
    for (QLabel* notice : {lblNotice1, lblNotice2}) {
        QFont small = notice->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        notice->setFont(small);
    }

    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setAutoFillBackground(true);
    // The brand's banner on top, the texts under it.
    auto* body = new QVBoxLayout(frame);
    body->setContentsMargins(18, 18, 18, 18);
    body->addWidget(imgBrand, 0, Qt::AlignHCenter);
    body->addSpacing(picture.isNull() ? 0 : 8);
    body->addWidget(lblTitle);
    body->addWidget(lblVersion);
    body->addSpacing(10);
    body->addWidget(lblCompany);
    body->addWidget(lblLegal);
    body->addSpacing(10);
    body->addWidget(lblNotice1);
    body->addWidget(lblNotice2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // 438 pixels: 400 for the picture, 18 on each side for the body's margins, and 2 more.
    setFixedWidth(kPictureWidth + 2 * 18 + 2);

    LocalizeForm(this, shellTexts(), language, QLatin1String(kShellCaptionKinds));

    mTimer.setInterval(1000);
    connect(&mTimer, &QTimer::timeout, this, &frmSplash::TimerTick);
}

bool frmSplash::ShowDialog(QWidget* frmParent, qint32 intMinDisplayTime) {
    // When mRule declines, nothing is created or shown and the caller gets false.
    if (!mRule.ShowDialog(intMinDisplayTime)) return false;
    // The owner keeps the window in front of it; it is the window system's owner only, so the
    // splash window is not deleted with it.
    QWidget* owner = frmParent ? frmParent->window() : nullptr;
    // Creates the native window now, so that windowHandle() is not null when its transient parent
    // is read and set.
    create();
    // Saved so that TimerTick can give the window its earlier transient parent back.
    mPreviousOwner = windowHandle()->transientParent();
    if (owner && owner->windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // As tall as the texts need at the window's width: wrapped notices would get the height they need
    // at a narrower one, and the labels would spread out.
    const int height = heightForWidth(width());
    // heightForWidth is -1 when the layout has no height-for-width; the size hint's height is used
    // then.
    resize(width(), height > 0 ? height : sizeHint().height());
    if (screen) {
        const QRect ownerFrame = owner ? owner->frameGeometry() : QRect();
        move(SplashPlacement::TopLeft(ownerFrame, size(), screen->availableGeometry()));
    }
    show();
    // Lets the window paint before control goes back to Load, which sleeps right after this call.
    mClock.processEvents();
    mTimer.start();
    return true;
}

void frmSplash::InitalizeHideDialog() { mRule.InitalizeHideDialog(); }

bool frmSplash::IsShowing() const { return mRule.IsShowing(); }

void frmSplash::TimerTick() {
    // Ticks before mRule reports hiding change nothing.
    if (!mRule.TimerTick()) return;
    mTimer.stop();
    setVisible(false);
    if (windowHandle()) windowHandle()->setTransientParent(mPreviousOwner);
    emit Hidden();
}
