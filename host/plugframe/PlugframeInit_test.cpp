/*
 * Checks that each start-up call adds one more link to the current module state's chain and none
 * to the application's.
 */
#include "host/plugframe/PlugframeInit.h"

#include <gtest/gtest.h>

namespace {

TEST(InitPlugframeDLL, AddsALinkToTheCallersChainOnEveryCall) {
  AFX_MODULE_STATE own;
  AFX_MANAGE_STATE(&own);
  EXPECT_TRUE(InitPlugframeDLL());
  EXPECT_TRUE(InitPlugframeDLL());
  EXPECT_EQ(own.CountLibraries(GetPlugframeInstance()), 2u);
  EXPECT_EQ(AfxGetAppModuleState()->CountLibraries(GetPlugframeInstance()), 0u);
}

}  // namespace
