// Helpers shared by the NED validator tests: building small element trees by hand and running a
// validator over one while capturing what it reports.
#ifndef ZRX_TESTS_NED_NEDVALIDATORTESTHELPERS_H
#define ZRX_TESTS_NED_NEDVALIDATORTESTHELPERS_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "ned/nedelementfactory.h"
#include "ned/nederror.h"
#include "ned/nedvalidator.h"

struct NEDTestAttr {
    const char* name;
    const char* value;
};

// A detached element with the given attributes (set through the text interface) and children.
inline NEDElement* nedEl(const char* tag, std::initializer_list<NEDTestAttr> attrs = {},
                         std::initializer_list<NEDElement*> children = {})
{
    NEDElement* e = NEDElementFactory::getInstance()->createElement(tag);
    for (const NEDTestAttr& a : attrs)
        e->setAttribute(a.name, a.value);
    for (NEDElement* child : children)
        e->appendChild(child);
    return e;
}

// Runs the validator over the tree and returns what it printed; the errors flag must agree.
inline std::string nedValidate(NEDValidatorBase& validator, NEDElement* tree)
{
    clearErrors();
    testing::internal::CaptureStderr();
    validator.validate(tree);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errorsOccurred(), !out.empty());
    clearErrors();
    return out;
}

#endif
