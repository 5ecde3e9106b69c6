// NEDDTDValidator: checks a NED element tree against the element grammar of the NED XML form:
// the children each element may have (a sequence, a choice or none, at most one finding per
// element) and its attributes (required, enumerated, identifier, comment and name-token checks,
// in a fixed order per element). Every violation goes to NEDError on the element; the walk goes
// on. The rules of all element classes live in one table in the source file.
#ifndef ZRX_NED_NEDDTDVALIDATOR_H
#define ZRX_NED_NEDDTDVALIDATOR_H

#include "ned/nedvalidator.h"

class NEDDTDValidator : public NEDValidatorBase {
    // The content model and attribute checks of the element's tag code.
    void checkElement(NEDElement* node);

public:
    using NEDValidatorBase::validateElement;

#define ZRX_NED_DTD_OVERLOAD(cls, code)                                                                                \
    void validateElement(cls* node) override                                                                           \
    {                                                                                                                  \
        checkElement(node);                                                                                            \
    }
    NED_FOR_EACH_ELEMENT_CLASS(ZRX_NED_DTD_OVERLOAD)
#undef ZRX_NED_DTD_OVERLOAD
};

#endif
