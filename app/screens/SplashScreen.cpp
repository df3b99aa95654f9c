#include "screens/SplashScreen.h"

#include "DeploymentSettings.h"
#include "platform/ClockTimer.h"
#include "screens/SplashAnimation.h"
#include "screens/SplashLayout.h"
#include "ui/PageStack.h"

SplashScreen::SplashScreen(PageStack& pages, Screen* firstScreen, Clock& clock, QObject* parent)
    : Screen(parent)
    , m_pages(pages)
    , m_firstScreen(firstScreen)
    , m_timer(new ClockTimer(clock, this))
    , m_animation(new SplashAnimation(clock, this))
    , m_layout(new SplashLayout(this))
{
    // The first screen waits, unparented from the stack, until the hand-over.
    if (firstScreen)
        firstScreen->setParent(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &SplashScreen::handOver);
}

SplashScreen::~SplashScreen() = default;

QString SplashScreen::makerWebAddress() const
{
    return DeploymentSettings::makerWebAddress();
}

QString SplashScreen::brandName() const
{
    return DeploymentSettings::brandNameArabic();
}

void SplashScreen::start()
{
    m_animation->start();
    m_timer->start(kDurationMs);
}

void SplashScreen::close()
{
    m_timer->stop();
    m_animation->stop();
}

void SplashScreen::handOver()
{
    // Gone already (the stack was torn down): nothing to replace.
    if (!m_firstScreen || m_pages.currentPage() != this)
        return;
    m_pages.replace(m_firstScreen, PageStack::Transition::Fade);
    emit handedOver();
}
