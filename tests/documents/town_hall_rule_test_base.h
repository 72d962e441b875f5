#pragma once
// The documents' rule test classes: the widget-free world begun around each test, on a workstation set up for
// town hall 7.

#include "service_world.h"
#include "test_base.h"

#include "services/app_config.h"

#include <QCoro/QCoroTask>

class TownHallRuleTestBase : public TestBase, public ServiceWorld {
protected:
    void init() override {
        TestBase::init();
        begin();
        QCoro::waitFor(AppConfig::saveConfig(7, QStringLiteral("Mairie de Koudougou")));
    }
    void cleanup() override {
        end();
        TestBase::cleanup();
    }
};
