/*
 * Checks that platform/dos.h compiles on its own beside gtest.
 */
#include <gtest/gtest.h>
#include "platform/dos.h"

TEST(Platform, HeaderCompiles) { SUCCEED(); }
