// NEDValidatorBase: the common frame of the NED tree validators. validate() visits a tree in
// document order, each element before its children, and hands every element to the
// validateElement overload of its class; a validator overrides the overloads of the classes it
// checks (the others do nothing). The walk keeps no recursion, so a tree of any depth (a long
// chain of operators, say) is validated without growing the call stack.
#ifndef ZRX_NED_NEDVALIDATOR_H
#define ZRX_NED_NEDVALIDATOR_H

#include "nedelements.h"

class NEDValidatorBase {
public:
    NEDValidatorBase() = default;
    virtual ~NEDValidatorBase() = default;

    // Validates node and its whole subtree.
    virtual void validate(NEDElement* node);

#define ZRX_NED_VALIDATE_OVERLOAD(cls, code)                                                                           \
    virtual void validateElement(cls*) {}
    NED_FOR_EACH_ELEMENT_CLASS(ZRX_NED_VALIDATE_OVERLOAD)
#undef ZRX_NED_VALIDATE_OVERLOAD

    // Calls the overload of node's tag code; an unknown tag code is an internal error.
    virtual void validateElement(NEDElement* node);
};

#endif
