// A program that names TImage nowhere but in a layout: the layout creates one all the same, as the
// form resource's reader knows the class library's controls by name.
#include "Controls.h"
#include "FormResource.h"
#include "Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ControlClassRegistration, ReachesAProgramThatNamesTImageOnlyInALayout)
{
    const TPublishedClass published{"TForm", {}, {}};
    auto form = std::make_unique<TForm>(nullptr);
    ReadForm(form.get(), published,
             "object Form1: TForm\n  object Image1: TImage\n    Width = 7\n  end\nend\n");
    ASSERT_EQ(form->ControlCount(), 1);
    const TControl* image = form->Controls(0);
    EXPECT_EQ(image->Name(), "Image1");
    EXPECT_EQ(image->Width(), 7);
    EXPECT_EQ(image->Height(), 105) << "a new image's own height";
    EXPECT_NE(dynamic_cast<const TGraphicControl*>(image), nullptr);
}

} // namespace
