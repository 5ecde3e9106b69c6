/*
 * Walks a NED tree in pre-order along its child, sibling and parent links, turning each node's tag
 * code into a call of the matching typed overload.
 */
#include "ned/nedvalidator.h"

#include "ned/nederror.h"

void NEDValidatorBase::validate(NEDElement* root)
{
    NEDElement* node = root;
    while (node) {
        validateElement(node);
        if (NEDElement* child = node->getFirstChild()) {
            node = child;
            continue;
        }
        // Climb until a following sibling is found, never above the root.
        while (node != root && !node->getNextSibling())
            node = node->getParent();
        // The root's own siblings lie outside the subtree, so reaching it ends the walk. For
        // A(B(C), D), C climbs to B and moves to D, then D climbs to A and stops.
        node = node == root ? nullptr : node->getNextSibling();
    }
}

void NEDValidatorBase::validateElement(NEDElement* node)
{
    // The cast selects the overload at compile time; an uncast node would call this same method
    // again without end.
    switch (node->getTagCode()) {
#define ZRX_NED_VALIDATE_CASE(cls, code)                                                                               \
    case code:                                                                                                         \
        validateElement(static_cast<cls*>(node));                                                                      \
        return;
        NED_FOR_EACH_ELEMENT_CLASS(ZRX_NED_VALIDATE_CASE)
#undef ZRX_NED_VALIDATE_CASE
    default:
        NEDInternalError("nedvalidator", __LINE__, node, "validateElement(): unknown tag '%s'", node->getTagName());
    }
}
