#include "about_doubles.h"

#include "app/moxel.h"

ScopedLanguage::ScopedLanguage(bool french) : previous_(App().LangFR)
{
    App().LangFR = french;
}

ScopedLanguage::~ScopedLanguage()
{
    App().LangFR = previous_;
}
