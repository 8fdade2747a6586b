// The name of a row of a parameterised test: the Name the row's struct gives it, which GoogleTest
// puts after the test's own (TEST_P .../OnTheImage), as INSTANTIATE_TEST_SUITE_P's last argument.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return std::string(info.param.Name);
    }
};
