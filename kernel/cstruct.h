// cStructDescriptor: field reflection of a class, so that a user interface can list and edit an
// object's fields without knowing its class. The descriptor of class X is the registered class
// "XDescriptor"; createDescriptorFor() creates one and points it at the object. A descriptor owns
// the descriptor of its base class (which describes the inherited fields), not the object.
#ifndef ZRX_KERNEL_CSTRUCT_H
#define ZRX_KERNEL_CSTRUCT_H

#include "kernel/cobject.h"
#include "kernel/zrxutil.h"

// Access to a field of a custom type; nothing implements it yet.
class sFieldWrapper {
public:
    virtual ~sFieldWrapper() {}
    virtual void setField(const char* value) = 0;
    virtual const char* getField(char* buf, int bufsize) = 0;
    virtual const char* getTypeName() = 0;
};

class cStructDescriptor : public cObject {
    zrx_string baseclassname;
    cStructDescriptor* baseclassdesc = nullptr;
    void* p = nullptr;

public:
    // Field type codes; any other code is an unknown type.
    enum {
        FT_BASIC,   // a value
        FT_SPECIAL, // shown without a value
        FT_STRUCT,  // shown through its own descriptor
        FT_BASIC_ARRAY,
        FT_SPECIAL_ARRAY,
        FT_STRUCT_ARRAY,
        FT_INVALID
    };

    explicit cStructDescriptor(const char* baseclassname = nullptr);
    cStructDescriptor(const cStructDescriptor& other);
    ~cStructDescriptor() noexcept(false) override;
    cStructDescriptor& operator=(const cStructDescriptor& other);
    cPolymorphic* dup() const override;

    // A new descriptor for the named class pointed at p, or null when the class has none. The
    // caller owns it.
    static cStructDescriptor* createDescriptorFor(const char* classname, void* p);

    // Points this descriptor and its base class descriptors at p.
    void setStruct(void* p);
    void* getStruct() const { return p; }
    const char* baseClassName() const { return baseclassname.c_str(); }
    cStructDescriptor* baseClassDescriptor() const { return baseclassdesc; }

    virtual int getFieldCount() = 0;
    virtual const char* getFieldName(int field) = 0;
    virtual int getFieldType(int field) = 0;
    virtual const char* getFieldTypeString(int field) = 0;
    virtual const char* getFieldEnumName(int field) = 0;
    virtual int getArraySize(int field) = 0;
    virtual bool getFieldAsString(int field, int i, char* buf, int bufsize) = 0;
    virtual bool setFieldAsString(int field, int i, const char* value) = 0;
    virtual sFieldWrapper* getFieldWrapper(int field, int i) = 0;
    virtual const char* getFieldStructName(int field) = 0;
    virtual void* getFieldStructPointer(int field, int i) = 0;

    // Text converters for descriptor implementations; each writes at most bufsize characters
    // including the terminator.
    static void long2string(long l, char* buf, int bufsize);
    static void ulong2string(unsigned long l, char* buf, int bufsize);
    static long string2long(const char* s);
    static unsigned long string2ulong(const char* s);
    static void bool2string(bool b, char* buf, int bufsize);
    static bool string2bool(const char* s);
    static void double2string(double d, char* buf, int bufsize);
    static double string2double(const char* s);
    // The number, followed by its name in the registered enum: "5 (five)", "5 (unknown)".
    static void enum2string(long l, const char* enumname, char* buf, int bufsize);
    // A number, or a name of the registered enum; 0 when neither.
    static long string2enum(const char* s, const char* enumname);
    static void zrxstring2string(const zrx_string& str, char* buf, int bufsize);
    static void string2zrxstring(const char* s, zrx_string& str);
};

#endif
