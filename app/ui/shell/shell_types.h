/*
 * Registers existing C++ classes with QML through small gadget structs, so that views can use them
 * by name. The structs hold no data: QML_FOREIGN points each registration at the real class, and
 * the engine calls the static create() when it first needs that singleton. Nearly all the
 * factories pass the object from instance() through qmlSingleton, so several engines work on the
 * same object and state. ServiceTree is reached through a current pointer that may be null, so its
 * factory has to fill that first.
 */
#pragma once

// The shell's services as QML singletons. Each hands out the C++-owned instance; the engine must never
// delete it. Views name languages by their stored form: LocaleService.languageName, select("en").
#include "core/experimental_features/experimental_features.h"
#include "core/onboarding/onboarding_service.h"
#include "core/service_tree/service_tree.h"
#include "core/app_state/sorvane_app_state.h"
#include "core/localization/app_strings.h"
#include "core/localization/locale_service.h"
#include "core/platform/qml_singleton.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace sorvane::qml {

struct LocaleServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::LocaleService)
    QML_NAMED_ELEMENT(LocaleService)
    QML_SINGLETON
public:
    static LocaleService* create(QQmlEngine*, QJSEngine*) { return qmlSingleton(&LocaleService::instance()); }
};

struct AppStringsForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::AppStrings)
    QML_NAMED_ELEMENT(AppStrings)
    QML_SINGLETON
public:
    static AppStrings* create(QQmlEngine*, QJSEngine*) { return qmlSingleton(&AppStrings::instance()); }
};

struct OnboardingServiceForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::OnboardingService)
    QML_NAMED_ELEMENT(OnboardingService)
    QML_SINGLETON
public:
    static OnboardingService* create(QQmlEngine*, QJSEngine*) { return qmlSingleton(&OnboardingService::instance()); }
};

struct ExperimentalFeaturesForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::ExperimentalFeatures)
    QML_NAMED_ELEMENT(ExperimentalFeatures)
    QML_SINGLETON
public:
    static ExperimentalFeatures* create(QQmlEngine*, QJSEngine*) {
        return qmlSingleton(&ExperimentalFeatures::instance());
    }
};

// Views ask the tree for a service by its type name: ServiceTree.service("FavoritesManager").
struct ServiceTreeForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::ServiceTree)
    QML_NAMED_ELEMENT(ServiceTree)
    QML_SINGLETON
public:
    static ServiceTree* create(QQmlEngine*, QJSEngine*) {
        // A tree that C++ code has already made current is kept, and one is made here only when
        // there is none. The application object is passed as its parent, and setCurrent lets a
        // later engine find the same tree.
        if (!ServiceTree::current()) ServiceTree::setCurrent(new ServiceTree(QCoreApplication::instance()));
        return qmlSingleton(ServiceTree::current());
    }
};

struct SorvaneAppStateForeign {
    Q_GADGET
    QML_FOREIGN(sorvane::SorvaneAppState)
    QML_NAMED_ELEMENT(SorvaneAppState)
    QML_SINGLETON
public:
    static SorvaneAppState* create(QQmlEngine*, QJSEngine*) { return qmlSingleton(&SorvaneAppState::instance()); }
};

}  // namespace sorvane::qml
