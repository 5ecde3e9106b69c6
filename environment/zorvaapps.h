// The registry of user interfaces. Each one registers a factory under its name at start-up (in
// the executable or in a library loaded with "-l"); cEnvir::setup picks one by name or score.
#ifndef ZRX_ENVIRONMENT_ZORVAAPPS_H
#define ZRX_ENVIRONMENT_ZORVAAPPS_H

#include <string>

#include "kernel/cobject.h"
#include "kernel/onstartup.h"

class ArgList;
class cConfiguration;
class TZorvaApp;

typedef TZorvaApp* (*ZorvaAppFactoryFunc)(ArgList* args, cConfiguration* config);

class cZorvaAppRegistration : public cObject {
    ZorvaAppFactoryFunc factory;
    std::string description;
    int scoreValue;

public:
    cZorvaAppRegistration(const char* name, ZorvaAppFactoryFunc factory, const char* description, int score)
        : cObject(name), factory(factory), description(description ? description : ""), scoreValue(score)
    {
    }
    cZorvaAppRegistration(const cZorvaAppRegistration& other) = default;
    cZorvaAppRegistration& operator=(const cZorvaAppRegistration& other);
    cPolymorphic* dup() const override { return new cZorvaAppRegistration(*this); }

    std::string info() const override { return description; }
    // The new user interface owns both arguments.
    TZorvaApp* createOne(ArgList* args, cConfiguration* config) const { return factory(args, config); }
    int score() const { return scoreValue; }
};

extern cSingleton<cArray> zorvaapps; // cZorvaAppRegistration

// Registers a user interface class whose constructor takes (ArgList*, cConfiguration*).
#define Register_ZorvaApp(UINAME, CLASSNAME, SCORE, DESCRIPTION)                                                       \
    namespace {                                                                                                        \
    TZorvaApp* ZRX_CONCAT(zrx_zorvaapp_factory_, CLASSNAME)(ArgList * args, cConfiguration* config)                    \
    {                                                                                                                  \
        return new CLASSNAME(args, config);                                                                            \
    }                                                                                                                  \
    }                                                                                                                  \
    EXECUTE_ON_STARTUP(zorvaapps.instance()->add(                                                                      \
        new cZorvaAppRegistration(UINAME, ZRX_CONCAT(zrx_zorvaapp_factory_, CLASSNAME), DESCRIPTION, SCORE)))

#endif
