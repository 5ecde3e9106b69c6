// NEDBasicValidator: checks the meaning of a NED tree that has passed the element grammar: unique
// names, the expression children that stand for expression-valued attributes, references to
// parameters and loop variables, operator and function arities, constant formats and the rules
// of message fields. Every problem goes to NEDError on the element; the walk never stops.
#ifndef ZRX_NED_NEDBASICVALIDATOR_H
#define ZRX_NED_NEDBASICVALIDATOR_H

#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ned/nedvalidator.h"

class NEDBasicValidator : public NEDValidatorBase {
    // True when expressions are "expression" element trees, false when they are attribute texts.
    bool parsedExpressions;

    // The nearest enclosing elements that references are resolved against.
    struct Scope {
        NEDElement* module = nullptr;     // compound-module
        NEDElement* loop = nullptr;       // for-loop
        NEDElement* expression = nullptr; // expression
        NEDElement* submodule = nullptr;  // submodule
    };
    // During validate() the scope of every element above a looked-up one, and the parameter names
    // of every compound module, are remembered, so that references deep inside long expressions
    // or big modules cost no walk to the top or scan of the parameter list each.
    bool walking = false;
    std::unordered_map<const NEDElement*, Scope> scopes;
    std::unordered_map<const NEDElement*, std::unordered_set<std::string_view>> moduleParams;
    std::vector<NEDElement*> path;

    // Scope of node, not counting node itself.
    Scope scopeOf(NEDElement* node);
    // Whether the nearest compound module around node declares a parameter of that name.
    bool isCompoundModuleParam(NEDElement* node, const char* name);

    struct ExprAttr {
        const char* name;
        bool optional;
    };
    // Each name that occurs several times among node's children with that tag is reported on every
    // later occurrence, once per earlier one.
    void checkUniqueNames(NEDElement* node, int childTag, const char* attr);
    void checkExpressionAttributes(NEDElement* node, std::initializer_list<ExprAttr> attrs);

public:
    explicit NEDBasicValidator(bool parsedExpressions) : parsedExpressions(parsedExpressions) {}

    void validate(NEDElement* node) override;

    using NEDValidatorBase::validateElement;
    void validateElement(ChannelNode* node) override;
    void validateElement(ChannelAttrNode* node) override;
    void validateElement(ParamsNode* node) override;
    void validateElement(GatesNode* node) override;
    void validateElement(MachinesNode* node) override;
    void validateElement(SubmodulesNode* node) override;
    void validateElement(SubmoduleNode* node) override;
    void validateElement(SubstparamsNode* node) override;
    void validateElement(SubstparamNode* node) override;
    void validateElement(GatesizesNode* node) override;
    void validateElement(GatesizeNode* node) override;
    void validateElement(SubstmachinesNode* node) override;
    void validateElement(ConnectionNode* node) override;
    void validateElement(ConnAttrNode* node) override;
    void validateElement(ForLoopNode* node) override;
    void validateElement(LoopVarNode* node) override;
    void validateElement(OperatorNode* node) override;
    void validateElement(FunctionNode* node) override;
    void validateElement(ParamRefNode* node) override;
    void validateElement(IdentNode* node) override;
    void validateElement(ConstNode* node) override;
    void validateElement(FieldNode* node) override;
};

#endif
