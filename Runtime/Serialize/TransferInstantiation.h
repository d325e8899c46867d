#pragma once

#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

// Instantiates a type's member template Transfer for every kind, so that
// other sources can transfer the type with only its declaration.
#define ORVEX_INSTANTIATE_TRANSFER(Type)                                                                     \
    template void Type::Transfer<StreamWrite>(StreamWrite&);                                                 \
    template void Type::Transfer<StreamRead>(StreamRead&);                                                   \
    template void Type::Transfer<PPtrRemap>(PPtrRemap&);                                                     \
    template void Type::Transfer<TypeTreeBuild>(TypeTreeBuild&);                                             \
    template void Type::Transfer<SwappedStreamRead>(SwappedStreamRead&);                                     \
    template void Type::Transfer<ConvertingRead>(ConvertingRead&)

// For a class whose serialized form is one member template
// `template <class TransferFunction> void Transfer(TransferFunction&)` (which
// starts with its base class's Transfer): the six transfer slots of Object
// run it, and it is instantiated for every kind so that derived classes in
// other sources can call it as their base part. The matching declarations
// are ORVEX_DECLARE_OBJECT_TRANSFERS (Object.h).
#define ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Class)                                                              \
    ORVEX_INSTANTIATE_TRANSFER(Class);                                                                       \
    void Class::TransferWrite(StreamWrite& transfer)                                                         \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferRead(StreamRead& transfer)                                                           \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferRemap(PPtrRemap& transfer)                                                           \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferTypeTree(TypeTreeBuild& transfer)                                                    \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferSwappedRead(SwappedStreamRead& transfer)                                             \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferConvertingRead(ConvertingRead& transfer)                                             \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }
