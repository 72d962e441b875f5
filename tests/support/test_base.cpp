/*
 * Applies the shared process settings once; the per-test hooks default to nothing.
 */
#include "test_base.h"

#include "test_env.h"

void TestBase::initTestCase() {
    initTestProcess();
}

void TestBase::init() {}

void TestBase::cleanup() {}
