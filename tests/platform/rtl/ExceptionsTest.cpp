// The exception classes: caught by their base, with the message and class name.
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(ExceptionsTest, CarryMessageAndClassName) {
    try {
        throw EFOpenError("Cannot open file \"x\"");
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Cannot open file \"x\"");
        EXPECT_STREQ(E.what(), "Cannot open file \"x\"");
        EXPECT_EQ(E.ClassName(), "EFOpenError");
        EXPECT_NE(dynamic_cast<const EStreamError*>(&E), nullptr);
    }
    const EInOutError Io("File not found", 2);
    EXPECT_EQ(Io.ErrorCode, 2);
    EXPECT_EQ(TObject().ClassName(), "TObject");
}

} // namespace
