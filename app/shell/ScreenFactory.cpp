#include "shell/ScreenFactory.h"

#include "playback/PlayerScreen.h"
#include "screens/PairingScreen.h"
#include "screens/SplashScreen.h"
#include "shell/AppContext.h"

ScreenFactory::ScreenFactory(AppContext& context, PageStack& pages, AppSnackBar& snackBar)
    : m_context(context)
    , m_pages(pages)
    , m_snackBar(snackBar)
{
}

PairingScreen* ScreenFactory::createPairingScreen()
{
    return new PairingScreen();
}

PlayerScreen* ScreenFactory::createPlayerScreen()
{
    return new PlayerScreen();
}

SplashScreen* ScreenFactory::createSplash(Screen* firstScreen)
{
    return new SplashScreen(m_pages, firstScreen, *m_context.platform().clock);
}
