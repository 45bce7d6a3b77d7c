#include "frmSplash.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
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

// The picture at most this size, in device-independent pixels.
constexpr int kPictureSide = 180;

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
        const QSize side = picture.deviceIndependentSize().toSize();
        if (side.width() > kPictureSide || side.height() > kPictureSide)
            picture = picture.scaled(QSize(kPictureSide, kPictureSide) * picture.devicePixelRatio(),
                                     Qt::KeepAspectRatio, Qt::SmoothTransformation);
        imgBrand->setPixmap(picture);
    }
    imgBrand->setVisible(!picture.isNull());
    imgBrand->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblTitle = new QLabel(QStringLiteral("[101]"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    const AppVersion version = ShellVersion();
    lblVersion = new QLabel(FStr(shellTexts(), language, 106, version.Major, version.Minor, version.Revision));
    lblCompany = wrapped(FStr(shellTexts(), language, brand.CompanyText()));
    lblLegal = wrapped(FStr(shellTexts(), language, brand.LegalText()));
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
    auto* texts = new QVBoxLayout;
    texts->addWidget(lblTitle);
    texts->addWidget(lblVersion);
    texts->addSpacing(12);
    texts->addWidget(lblCompany);
    texts->addWidget(lblLegal);
    texts->addStretch();
    texts->addWidget(lblNotice1);
    texts->addWidget(lblNotice2);
    auto* body = new QHBoxLayout(frame);
    body->setContentsMargins(18, 18, 18, 18);
    body->setSpacing(18);
    body->addWidget(imgBrand);
    body->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    setFixedWidth(picture.isNull() ? 440 : 440 + kPictureSide);

    LocalizeForm(this, shellTexts(), language, QLatin1String(kShellCaptionKinds));

    mTimer.setInterval(1000);
    connect(&mTimer, &QTimer::timeout, this, &frmSplash::TimerTick);
}

bool frmSplash::ShowDialog(QWidget* frmParent, qint32 intMinDisplayTime) {
    if (!mRule.ShowDialog(intMinDisplayTime)) return false;
    // The owner keeps the window in front of it; it is the window system's owner only, so the
    // splash window is not deleted with it.
    QWidget* owner = frmParent ? frmParent->window() : nullptr;
    create();
    mPreviousOwner = windowHandle()->transientParent();
    if (owner && owner->windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    adjustSize();
    if (screen) {
        const QRect ownerFrame = owner ? owner->frameGeometry() : QRect();
        move(SplashPlacement::TopLeft(ownerFrame, size(), screen->availableGeometry()));
    }
    show();
    mClock.processEvents();
    mTimer.start();
    return true;
}

void frmSplash::InitalizeHideDialog() { mRule.InitalizeHideDialog(); }

bool frmSplash::IsShowing() const { return mRule.IsShowing(); }

void frmSplash::TimerTick() {
    if (!mRule.TimerTick()) return;
    mTimer.stop();
    setVisible(false);
    if (windowHandle()) windowHandle()->setTransientParent(mPreviousOwner);
    emit Hidden();
}
