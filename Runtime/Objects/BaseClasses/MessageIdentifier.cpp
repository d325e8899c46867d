/*
 * Defines the built-in messages and keeps the list of registered identifiers from which messages
 * get their numbers. A start-up callback puts the built-in ones on the list, and other code may
 * add its own through RegisterMessageIdentifier. GetRegisteredMessages turns the list into a
 * name-sorted array with one entry per name, reporting definitions that disagree;
 * MessageHandler::Initialize numbers that array and writes the IDs back through the listed
 * pointers. An identifier therefore has to be registered before Initialize runs to be numbered by
 * it.
 */
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"

// These objects are deliberately not const: their messageID is written once the names are sorted.
// Use the object itself when registering or sending, since a copy taken before the numbering would
// keep its old ID. The order of the definitions has no influence on the IDs.
MessageIdentifier kOnTriggerEnter("OnTriggerEnter", 56, 1);
MessageIdentifier kOnTriggerExit("OnTriggerExit", 56, 1);
MessageIdentifier kOnTriggerStay("OnTriggerStay", 56, 1);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", 100004, 1);
MessageIdentifier kOnCollisionExit("OnCollisionExit", 100004, 1);
MessageIdentifier kOnCollisionStay("OnCollisionStay", 100004, 1);
MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", 100007, 1);
MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", 100007, 1);
MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", 100007, 1);
// A name sorts before longer names that begin with it, so OnTriggerEnter comes ahead of
// OnTriggerEnter2D. They are unrelated messages with separate IDs, and a callback for one is not
// found under the other.
MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", 53, 1);
MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", 53, 1);
MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", 53, 1);
MessageIdentifier kOnJointBreak2D("OnJointBreak2D", 230, 1);
MessageIdentifier kOnJointBreak("OnJointBreak", 100002, 1);
MessageIdentifier kOnTransformChanged("OnTransformChanged", 100000, 0);
MessageIdentifier kOnBeforeTransformParentChanged("OnBeforeTransformParentChanged", 0, 1);
MessageIdentifier kOnTransformParentChanged("OnTransformParentChanged", 0, 1);
MessageIdentifier kOnTransformChildrenChanged("OnTransformChildrenChanged", 0, 1);
MessageIdentifier kOnParticleCollision("OnParticleCollision", 1, 1);
MessageIdentifier kOnDidModifyMeshValidity("OnDidModifyMeshValidity", 0, 0);
MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete", 43, 0);
MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds", 0, 0);
MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh", 0, 0);
MessageIdentifier kOnLayersChanged("OnLayersChanged", 0, 0);
MessageIdentifier kOnDestroyedComponent("OnDestroyedComponent", 0, 2);
MessageIdentifier kOnDidAddComponent("OnDidAddComponent", 2, 0);
MessageIdentifier kOnDidRemoveComponent("OnDidRemoveComponent", 2, 0);
MessageIdentifier kOnBecameVisible("OnBecameVisible", 0, 1);
MessageIdentifier kOnBecameInvisible("OnBecameInvisible", 0, 1);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 0, 5);
MessageIdentifier kOnPreCull("OnPreCull", 0, 5);
MessageIdentifier kOnPostRender("OnPostRender", 0, 5);
MessageIdentifier kOnPreRender("OnPreRender", 0, 5);
MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit", 100003, 1);
MessageIdentifier kOnAnimatorMove("OnAnimatorMove", 0, 5);
// Names are matched whole, so this message and OnAnimatorMove are registered, numbered and handled
// independently of each other.
MessageIdentifier kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 100006, 0);
MessageIdentifier kOnAnimatorIK("OnAnimatorIK", 100000, 5);
// In byte order this name precedes all those starting with "On". If it has a table entry and no
// other registered name sorts earlier, it gets ID 0 although it stands in the middle of the list.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, 0);
// Several of the network messages agree in both numbers and differ only in the last string, so
// comparing the numbers alone could not tell such definitions apart.
MessageIdentifier kOnServerInitialized("OnServerInitialized", 100000, 1, "NetworkPlayer");
MessageIdentifier kOnPlayerConnected("OnPlayerConnected", 100000, 1, "NetworkPlayer");
MessageIdentifier kOnConnectedToServer("OnConnectedToServer", 0, 1);
MessageIdentifier kOnPlayerDisconnected("OnPlayerDisconnected", 100000, 1, "NetworkPlayer");
MessageIdentifier kOnDisconnectedFromServer("OnDisconnectedFromServer", 100000, 1, "NetworkDisconnection");
MessageIdentifier kOnFailedToConnect("OnFailedToConnect", 100000, 1, "NetworkConnectionError");
MessageIdentifier kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 100000, 1,
                                                   "NetworkConnectionError");
MessageIdentifier kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 100000, 1,
                                                  "NetworkDisconnection");
MessageIdentifier kOnMasterServerEvent("OnMasterServerEvent", 100000, 1, "MasterServerEvent");
MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", 100000, 1);
MessageIdentifier kOnApplicationPause("OnApplicationPause", 100001, 1);
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", 100001, 1);
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", 0, 1);
MessageIdentifier kOnTerrainChanged("OnTerrainChanged", 100000, 1, "TerrainChangedFlags");
MessageIdentifier kOnDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0);
MessageIdentifier kOnDidModifyMotion("OnDidModifyMotion", 0, 0);
MessageIdentifier kOnDidDeleteMotion("OnDidDeleteMotion", 0, 0);
MessageIdentifier kOnDidVelocityChange("OnDidVelocityChange", 100005, 4);
MessageIdentifier kOnDidModifyAvatar("OnDidModifyAvatar", 0, 0);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", 0, 1);
MessageIdentifier kOnDidModifyAudioMixer("OnDidModifyAudioMixer", 0, 0);
MessageIdentifier kOnChangeAudioMixerFloat("OnChangeAudioMixerFloat", 100008, 0);
MessageIdentifier kOnChangeAudioMixerMute("OnChangeAudioMixerMute", 100009, 0);
MessageIdentifier kOnChangeAudioMixerSolo("OnChangeAudioMixerSolo", 100009, 0);
MessageIdentifier kOnChangeAudioMixerBypassGroupEffects("OnChangeAudioMixerBypassGroupEffects", 100009, 0);
MessageIdentifier kOnChangeAudioMixerBypassSingleEffect("OnChangeAudioMixerBypassSingleEffect", 100009, 0);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", 0, 1);
MessageIdentifier kOnMovieEvent("OnMovieEvent", 100000, 1);
MessageIdentifier kOnCanvasGroupChanged("OnCanvasGroupChanged", 0, 1);
MessageIdentifier kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", 0, 1);
MessageIdentifier kOnDidDeleteBillboard("OnDidDeleteBillboard", 226, 0);
MessageIdentifier kOnDidModifyBillboardBounds("OnDidModifyBillboardBounds", 226, 0);
MessageIdentifier kOnUpdateCollider2D("OnUpdateCollider2D", 100010, 0);

// Holds pointers, not copies, so that the numbering reaches the global objects above. A new
// built-in message needs a line here as well as its definition; without it RegisterBuiltinMessages
// passes it by and it gets no ID. The order of the lines is free.
static MessageIdentifier* const kBuiltinMessages[] = {
    &kOnTriggerEnter,
    &kOnTriggerExit,
    &kOnTriggerStay,
    &kOnCollisionEnter,
    &kOnCollisionExit,
    &kOnCollisionStay,
    &kOnCollisionEnter2D,
    &kOnCollisionExit2D,
    &kOnCollisionStay2D,
    &kOnTriggerEnter2D,
    &kOnTriggerExit2D,
    &kOnTriggerStay2D,
    &kOnJointBreak2D,
    &kOnJointBreak,
    &kOnTransformChanged,
    &kOnBeforeTransformParentChanged,
    &kOnTransformParentChanged,
    &kOnTransformChildrenChanged,
    &kOnParticleCollision,
    &kOnDidModifyMeshValidity,
    &kOnDidModifyMeshDelete,
    &kOnDidModifyMeshBounds,
    &kOnDidModifyMesh,
    &kOnLayersChanged,
    &kOnDestroyedComponent,
    &kOnDidAddComponent,
    &kOnDidRemoveComponent,
    &kOnBecameVisible,
    &kOnBecameInvisible,
    &kOnWillRenderObject,
    &kOnPreCull,
    &kOnPostRender,
    &kOnPreRender,
    &kOnControllerColliderHit,
    &kOnAnimatorMove,
    &kOnAnimatorMoveBuiltin,
    &kOnAnimatorIK,
    &kForceRecreateCollider,
    &kOnServerInitialized,
    &kOnPlayerConnected,
    &kOnConnectedToServer,
    &kOnPlayerDisconnected,
    &kOnDisconnectedFromServer,
    &kOnFailedToConnect,
    &kOnFailedToConnectToMasterServer,
    &kOnDisconnectedFromMasterServer,
    &kOnMasterServerEvent,
    &kOnLevelWasLoaded,
    &kOnApplicationPause,
    &kOnApplicationFocus,
    &kOnApplicationQuit,
    &kOnTerrainChanged,
    &kOnDidModifyAnimatorController,
    &kOnDidModifyMotion,
    &kOnDidDeleteMotion,
    &kOnDidVelocityChange,
    &kOnDidModifyAvatar,
    &kOnRectTransformRemoved,
    &kOnDidModifyAudioMixer,
    &kOnChangeAudioMixerFloat,
    &kOnChangeAudioMixerMute,
    &kOnChangeAudioMixerSolo,
    &kOnChangeAudioMixerBypassGroupEffects,
    &kOnChangeAudioMixerBypassSingleEffect,
    &kOnRectTransformDimensionsChange,
    &kOnMovieEvent,
    &kOnCanvasGroupChanged,
    &kOnCanvasHierarchyChanged,
    &kOnDidDeleteBillboard,
    &kOnDidModifyBillboardBounds,
    &kOnUpdateCollider2D,
};

// Null until the first registration; readers take null to mean that no message is registered.
static MessageIdentifierList* s_MessageIdentifiers = nullptr;

MessageIdentifierList* GetMessageIdentifierList()
{
    return s_MessageIdentifiers;
}

// Stores the address, so the identifier must outlive the list; objects with static storage
// duration do. Nothing is checked for duplicates here: the same name, or even the same object, may
// be listed twice and is merged by GetRegisteredMessages. The ID is not assigned at this point
// either.
void RegisterMessageIdentifier(MessageIdentifier& identifier)
{
    // Whichever registration comes first creates the list, so other code need not wait for the
    // built-in messages.
    if (s_MessageIdentifiers == nullptr)
        s_MessageIdentifiers = ORVEX_NEW(MessageIdentifierList, kMemPermanent)(kMemPermanent);
    s_MessageIdentifiers->push_back(&identifier);
}

void RegisterBuiltinMessages()
{
    for (MessageIdentifier* identifier : kBuiltinMessages)
        RegisterMessageIdentifier(*identifier);
}

void UnregisterBuiltinMessages()
{
    // Frees the list alone. The identifiers are static objects and keep the IDs they were last
    // given.
    ORVEX_DELETE(s_MessageIdentifiers, kMemPermanent);
}

// Stands below the identifiers on purpose: C++ initialises the namespace-scope objects of one
// source file from top to bottom, so the identifiers are constructed before this object can hand
// out a callback that reads them.
static InitAndCleanupRegistration s_BuiltinMessagesRegistration([](void*) { RegisterBuiltinMessages(); },
                                                                [](void*) { UnregisterBuiltinMessages(); },
                                                                0);

// Collects copies of either the identifiers with a table entry or those without, in strcmp order
// and with no name twice. Initialize relies on both properties when it uses positions as IDs.
// Because the elements are copies, a number given to an identifier later does not show up in an
// array obtained earlier.
void GetRegisteredMessages(bool noTableEntry, dynamic_array<MessageIdentifier>& messages)
{
    // Cleared before the null check, so the caller gets an empty array and not its old contents
    // when nothing is registered.
    messages.clear();
    if (s_MessageIdentifiers == nullptr)
        return;
    auto byName = [](const MessageIdentifier& entry, const char* name)
    { return std::strcmp(entry.name, name) < 0; };
    for (const MessageIdentifier* identifier : *s_MessageIdentifiers)
    {
        // The masked option is turned into a bool first, because comparing the raw bit value with
        // a bool would fail for a flag other than 1. With noTableEntry false, an identifier that
        // has the flag gives true != false and is skipped.
        if (((identifier->options & NoTableEntry) != 0) != noTableEntry)
            continue;
        // One search answers both questions: whether the name is present and where it belongs.
        // With OnPreCull and OnWillRenderObject in the array, OnPostRender lands at the front,
        // since "OnPo" sorts before "OnPr"; a second OnPreCull then finds its equal and is not
        // inserted.
        MessageIdentifier* at = std::lower_bound(messages.begin(), messages.end(), identifier->name, byName);
        if (at == messages.end() || std::strcmp(at->name, identifier->name) != 0)
        {
            messages.insert(at, *identifier);
            continue;
        }
        char text[512];
        // From here on the name is a duplicate. The definition registered first stays in the array
        // whatever the outcome, and the later one is only compared with it. The text is prepared
        // once for the next two checks, and both may report it.
        std::snprintf(
            text, sizeof(text),
            "There are conflicting definitions of the message: %s. The parameter of one message has to be "
            "the same across all definitions of that message.",
            identifier->name);
        if (at->parameterKind != identifier->parameterKind)
            ErrorString(text);
        if (at->scriptParameterClassName != identifier->scriptParameterClassName)
            ErrorString(text);
        // Definitions that differ in NoTableEntry never meet here, because the filter above lets
        // only one side through in a call. Initialize then gives one of them -1 and the other a
        // real ID.
        if (at->options != identifier->options)
        {
            std::snprintf(text, sizeof(text), "There are conflicting options of the message: %s",
                          identifier->name);
            ErrorString(text);
        }
    }
}
