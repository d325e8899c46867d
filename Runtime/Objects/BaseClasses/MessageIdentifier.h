/*
 * Describes engine messages as records of name, parameter kind and option bits, and declares the
 * registry that collects them. Registration takes a record by reference and the list holds
 * pointers, so a sender and the registry work on the same object, and an ID written to it is seen
 * through both. GetRegisteredMessages turns that list into sorted copies, split by whether a
 * definition takes part in the bit table. The built-in records are declared at the end and belong
 * to the paired register and unregister calls.
 */
#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

// Values are single bits to be combined in MessageIdentifier::options: ScriptsReceive with
// EnabledOnly is 1 | 4 = 5. A new option needs the next free bit, 8.
enum MessageOptions : int32_t
{
    ScriptsReceive = 1, // offered to a class's general handler (scripts)
    NoTableEntry = 2,   // no message ID, no column of the bit table
    EnabledOnly = 4,    // scripts get it only while enabled
};

// Parameter kinds from 100000 up are payloads that are not engine objects.
enum MessageParameterKind : int32_t
{
    // Zero lies outside the payload range, so a message without a parameter cannot be mistaken for
    // one with a payload.
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterScriptObject = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterVelocityChange = 100005,
    kMessageParameterAnimatorMove = 100006,
    kMessageParameterCollision2D = 100007,
    kMessageParameterAudioMixerFloat = 100008,
    kMessageParameterAudioMixerFlag = 100009,
    kMessageParameterCollider2DUpdate = 100010,
};

// One message definition. The built-in ones are static records that learn
// their message ID when the message handler is initialised.
struct MessageIdentifier
{
    // The constructor stores the pointer and not the text, so the string must live as long as the
    // record and its copies; a string literal does.
    const char* name;
    // Null unless the definition passes a class name as the fourth constructor argument.
    const char* scriptParameterClassName;
    // Stays -1 until an ID is assigned, so a negative value must not be used as an index.
    int32_t messageID;
    // Held as a plain integer, so it can also carry kinds that MessageParameterKind does not list.
    int32_t parameterKind;
    // A combination of MessageOptions bits; test it with a mask, not with equality.
    int32_t options;

    // Being constexpr, it lets a static record with constant arguments be initialised before any
    // dynamic initialisation runs, so registration code in another unit never meets a half-built
    // one.
    constexpr MessageIdentifier(const char* inName, int32_t inParameterKind, int32_t inOptions,
                                const char* inScriptParameterClassName = nullptr)
        : name(inName), scriptParameterClassName(inScriptParameterClassName), messageID(-1),
          parameterKind(inParameterKind), options(inOptions)
    {
    }
};

// Registered definitions in registration order. Start-up and main thread only.
typedef dynamic_array<MessageIdentifier*> MessageIdentifierList;
// The elements are pointers to the caller's records, not copies.
MessageIdentifierList* GetMessageIdentifierList();
// The reference is non-const because the record itself is listed and later written to; it must
// outlive its registration, so do not pass a temporary.
void RegisterMessageIdentifier(MessageIdentifier& identifier);
void RegisterBuiltinMessages();
void UnregisterBuiltinMessages();

// Copies of the registered definitions whose NoTableEntry bit equals the
// flag, one per name (the first definition wins; conflicts are logged),
// ordered by name byte-wise.
void GetRegisteredMessages(bool noTableEntry, dynamic_array<MessageIdentifier>& messages);

// These declarations are not const because messageID is filled in at run time.
extern MessageIdentifier kOnTriggerEnter;
extern MessageIdentifier kOnTriggerExit;
extern MessageIdentifier kOnTriggerStay;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kOnCollisionStay;
// The 2D messages are records of their own, with IDs separate from those of their 3D counterparts.
extern MessageIdentifier kOnCollisionEnter2D;
extern MessageIdentifier kOnCollisionExit2D;
extern MessageIdentifier kOnCollisionStay2D;
extern MessageIdentifier kOnTriggerEnter2D;
extern MessageIdentifier kOnTriggerExit2D;
extern MessageIdentifier kOnTriggerStay2D;
extern MessageIdentifier kOnJointBreak2D;
extern MessageIdentifier kOnJointBreak;
extern MessageIdentifier kOnTransformChanged;
extern MessageIdentifier kOnBeforeTransformParentChanged;
extern MessageIdentifier kOnTransformParentChanged;
extern MessageIdentifier kOnTransformChildrenChanged;
extern MessageIdentifier kOnParticleCollision;
extern MessageIdentifier kOnDidModifyMeshValidity;
extern MessageIdentifier kOnDidModifyMeshDelete;
extern MessageIdentifier kOnDidModifyMeshBounds;
extern MessageIdentifier kOnDidModifyMesh;
extern MessageIdentifier kOnLayersChanged;
extern MessageIdentifier kOnDestroyedComponent;
extern MessageIdentifier kOnDidAddComponent;
extern MessageIdentifier kOnDidRemoveComponent;
extern MessageIdentifier kOnBecameVisible;
extern MessageIdentifier kOnBecameInvisible;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kOnPreCull;
extern MessageIdentifier kOnPostRender;
extern MessageIdentifier kOnPreRender;
extern MessageIdentifier kOnControllerColliderHit;
extern MessageIdentifier kOnAnimatorMove;
// A separate record from kOnAnimatorMove, so each can have its own options and ID.
extern MessageIdentifier kOnAnimatorMoveBuiltin;
extern MessageIdentifier kOnAnimatorIK;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kOnServerInitialized;
extern MessageIdentifier kOnPlayerConnected;
extern MessageIdentifier kOnConnectedToServer;
extern MessageIdentifier kOnPlayerDisconnected;
extern MessageIdentifier kOnDisconnectedFromServer;
extern MessageIdentifier kOnFailedToConnect;
extern MessageIdentifier kOnFailedToConnectToMasterServer;
extern MessageIdentifier kOnDisconnectedFromMasterServer;
extern MessageIdentifier kOnMasterServerEvent;
extern MessageIdentifier kOnLevelWasLoaded;
extern MessageIdentifier kOnApplicationPause;
extern MessageIdentifier kOnApplicationFocus;
extern MessageIdentifier kOnApplicationQuit;
extern MessageIdentifier kOnTerrainChanged;
extern MessageIdentifier kOnDidModifyAnimatorController;
extern MessageIdentifier kOnDidModifyMotion;
extern MessageIdentifier kOnDidDeleteMotion;
extern MessageIdentifier kOnDidVelocityChange;
extern MessageIdentifier kOnDidModifyAvatar;
extern MessageIdentifier kOnRectTransformRemoved;
extern MessageIdentifier kOnDidModifyAudioMixer;
extern MessageIdentifier kOnChangeAudioMixerFloat;
extern MessageIdentifier kOnChangeAudioMixerMute;
extern MessageIdentifier kOnChangeAudioMixerSolo;
extern MessageIdentifier kOnChangeAudioMixerBypassGroupEffects;
extern MessageIdentifier kOnChangeAudioMixerBypassSingleEffect;
extern MessageIdentifier kOnRectTransformDimensionsChange;
extern MessageIdentifier kOnMovieEvent;
extern MessageIdentifier kOnCanvasGroupChanged;
extern MessageIdentifier kOnCanvasHierarchyChanged;
extern MessageIdentifier kOnDidDeleteBillboard;
extern MessageIdentifier kOnDidModifyBillboardBounds;
extern MessageIdentifier kOnUpdateCollider2D;
