/*
 * Defines the global registry and the assignment that copies one registration's name, factory,
 * description and score into another.
 */
#include "environment/zorvaapps.h"

cSingleton<cArray> zorvaapps("zorvaapps");

cZorvaAppRegistration& cZorvaAppRegistration::operator=(const cZorvaAppRegistration& other)
{
    if (this != &other) {
        cObject::operator=(other);
        setName(other.name());
        factory = other.factory;
        description = other.description;
        scoreValue = other.scoreValue;
    }
    return *this;
}
