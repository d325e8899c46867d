/*
 * Sets up a small demo scene when Start runs and changes it as frames pass in Update. The free
 * functions StartPathLine, StartKitCamera, StartSprites and StartSlide do the building; each logs
 * and returns when the camera, material or animator it depends on is missing, and the rest goes
 * on. Start leaves its results in tintedSprite, secondsLabel, secondsText and shownSeconds, which
 * Update reads, so Update tests those references before using them. Timed work runs beside this in
 * the coroutines CountSeconds and Fetch and in the repeating Tick.
 */
#include "scripts/Sample/Sample.h"

#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/Lines/LineObject.h"
#include "scripts/Sample/SampleKitLabel.h"
#include "scripts/Sample/SampleSlide.h"
#include "scripts/Sample/SampleSprites.h"
#include "scripts/SpriteKit/KitCamera.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/TextMesh.h"

namespace app_scripts
{
using OrvexEngine::Debug;
using OrvexEngine::EngineRef;
using OrvexEngine::PlayerPrefs;
using OrvexEngine::Time;
using OrvexEngine::Transform;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

// How far the behaviour's object drifts along its own x axis each second.
constexpr float kDriftPerSecond = 0.5f;

// The path line: a white Strip of width 4 below the quads, drawn in world
// space through the scene's camera with the quads' unlit vertex-colour shader.
constexpr float kPathLineWidth = 4.0f;
// The strip joins these x, y, z points in the order given, so four points make three segments.
constexpr float kPathPoints[][3] = {
    {-1.5f, -2.0f, 5.0f}, {-0.5f, -1.4f, 5.0f}, {0.5f, -1.9f, 5.0f}, {1.5f, -1.3f, 5.0f}};

// Without a camera this stops before creating anything. Without the quad it goes on, and the line
// is built with a null material.
void StartPathLine()
{
    using OrvexEngine::Camera;
    using OrvexEngine::GameObject;
    GameObject* cameraObject = GameObject::Find(String::FromUtf8("Main Camera").Get());
    Camera* camera = cameraObject != nullptr ? cameraObject->GetComponent<Camera>() : nullptr;
    if (camera == nullptr)
    {
        Debug::Log(String::FromUtf8("Sample: no camera, so no path line"));
        return;
    }
    // Selected before the line exists, so the line kit already has the scene's camera when
    // DrawEveryFrame is called.
    line_kit::LineObject::SelectCamera3D(camera);
    // The quads' shader, from the material of the opaque one.
    Ref<OrvexEngine::Material> material;
    GameObject* quad = GameObject::Find(String::FromUtf8("OpaqueQuad").Get());
    OrvexEngine::Renderer* renderer = quad != nullptr ? quad->GetComponent<OrvexEngine::Renderer>() : nullptr;
    Ref<OrvexEngine::Material> quadMaterial = renderer != nullptr ? renderer->get_sharedMaterial() : nullptr;
    // A new material takes over only the shader, so changes made to the line's material do not
    // reach the one the quad draws with.
    if (OrvexEngine::Object::op_Implicit(quadMaterial.Get()))
        material = zembla::New<OrvexEngine::Material>(quadMaterial->get_shader().Get());
    // The row count follows the table: 48 bytes over 12 a row gives 4. A point added to
    // kPathPoints needs no change here.
    constexpr int32_t count = static_cast<int32_t>(sizeof(kPathPoints) / sizeof(kPathPoints[0]));
    Ref<zembla::Array<Vector3>> points = zembla::Array<Vector3>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*points)[i] = Vector3(kPathPoints[i][0], kPathPoints[i][1], kPathPoints[i][2]);
    Ref<line_kit::LineObject> line = zembla::New<line_kit::LineObject>(
        String::FromUtf8("Path"), points, material, kPathLineWidth, line_kit::LineKind::Strip);
    // The reference here is a local one, so once this function returns the line lives on through
    // the manager that this call hands it to.
    line->DrawEveryFrame();
}

// The kit camera on the scene's camera, driving its perspective projection
// as the scene sets it (and flushing the kit's queued labels before it culls).
void StartKitCamera()
{
    using OrvexEngine::GameObject;
    GameObject* cameraObject = GameObject::Find(String::FromUtf8("Main Camera").Get());
    if (cameraObject == nullptr)
    {
        Debug::Log(String::FromUtf8("Sample: no camera, so no kit camera"));
        return;
    }
    sprite_kit::zorpCamera* kitCamera = cameraObject->AddComponent<sprite_kit::zorpCamera>();
    OrvexEngine::Camera* camera = cameraObject->GetComponent<OrvexEngine::Camera>();
    // The settings are written before RefreshProjection, which has to come last to work from the
    // new values. If the object has no Camera, the field of view keeps the value the settings
    // already held.
    kitCamera->settings->projection = sprite_kit::zorpProjectionKind::PerspectiveProjection;
    if (camera != nullptr)
        kitCamera->settings->fieldOfView = camera->get_fieldOfView();
    kitCamera->RefreshProjection();
}

// A square entry over one atlas cell, centred on its object.
Ref<sprite_kit::zorpSpriteEntry> MakeCellEntry(const SampleSprite& sprite,
                                               Ref<OrvexEngine::Material> material)
{
    using OrvexEngine::Vector2;
    Ref<sprite_kit::zorpSpriteEntry> entry = zembla::New<sprite_kit::zorpSpriteEntry>();
    // A cell of 4 texels at 0.1 units each gives h = 0.2, so the quad is 0.4 units a side.
    const float h = kSampleSpriteHalfSize;
    // The atlas is two cells wide, so u starts at 0 for cell 0 and at 0.5 for cell 1. A cell is as
    // tall as the atlas, so v runs from 0 to 1 for both.
    const float u0 = static_cast<float>(sprite.cell) * 0.5f;
    entry->spriteName = String::FromUtf8(sprite.entryName);
    entry->unitsPerTexel = Vector2(kSampleSpriteUnitsPerTexel, kSampleSpriteUnitsPerTexel);
    // Each box holds a centre and then a full size, here (0, 0, 0) and (0.4, 0.4, 0). They are
    // equal because nothing is trimmed, but each gets its own array, so a change to one leaves the
    // other alone.
    for (sprite_kit::ArrayRef<Vector3>* box : {&entry->fullBox, &entry->trimmedBox})
    {
        *box = zembla::Array<Vector3>::New(2);
        (**box)[0] = Vector3(0.0f, 0.0f, 0.0f);
        (**box)[1] = Vector3(2.0f * h, 2.0f * h, 0.0f);
    }
    entry->meshPositions = zembla::Array<Vector3>::New(4);
    entry->meshUVs = zembla::Array<Vector2>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        // Corners run left to right, then bottom to top: 0 lower left, 1 lower right, 2 upper
        // left, 3 upper right. For the checker cell, i = 0 gives position (-0.2, -0.2, 0) with uv
        // (0.5, 0), and i = 3 gives (0.2, 0.2, 0) with uv (1, 1).
        const int32_t column = i % 2, row = i / 2;
        const float right = static_cast<float>(column), top = static_cast<float>(row);
        (*entry->meshPositions)[i] = Vector3((2.0f * right - 1.0f) * h, (2.0f * top - 1.0f) * h, 0.0f);
        (*entry->meshUVs)[i] = Vector2(u0 + 0.5f * right, top);
    }
    // Empty arrays, not null ones, say that the entry has no normals or tangents, so a reader can
    // still ask for their length.
    entry->meshNormals = zembla::Array<Vector3>::New(0);
    entry->meshTangents = zembla::Array<OrvexEngine::Vector4>::New(0);
    entry->atlasMaterial = material;
    entry->colliderKind =
        sprite.boxCollider ? sprite_kit::zorpColliderKind::BoxShape : sprite_kit::zorpColliderKind::Unset;
    if (sprite.boxCollider)
    {
        // The second vector is a half extent, unlike the full size in the boxes above: (0.2, 0.2,
        // 0.1) about the centre makes a box of 0.4 by 0.4 by 0.2.
        entry->colliderVertices = zembla::Array<Vector3>::New(2);
        (*entry->colliderVertices)[0] = Vector3(0.0f, 0.0f, 0.0f);
        (*entry->colliderVertices)[1] = Vector3(h, h, kSampleSpriteColliderHalfDepth);
    }
    return entry;
}

// The scene's sprite objects become kit sprites over a collection of the
// atlas cells, drawn with the material the scene gave their renderers. The
// first is returned (the one the script tints), or null.
Ref<sprite_kit::zorpSprite> StartSprites()
{
    using OrvexEngine::GameObject;
    GameObject* first = GameObject::Find(String::FromUtf8(kSampleSprites[0].objectName).Get());
    OrvexEngine::Renderer* renderer =
        first != nullptr ? first->GetComponent<OrvexEngine::Renderer>() : nullptr;
    // The first object's material serves every entry; the renderers of the other sprite objects
    // are not asked for theirs.
    Ref<OrvexEngine::Material> material = renderer != nullptr ? renderer->get_sharedMaterial() : nullptr;
    if (!OrvexEngine::Object::op_Implicit(material.Get()))
    {
        Debug::Log(String::FromUtf8("Sample: no sprite material, so no sprites"));
        return nullptr;
    }
    GameObject* holder = GameObject::New("SampleSpriteCollection");
    sprite_kit::zorpSpriteCollectionData* collection =
        holder->AddComponent<sprite_kit::zorpSpriteCollectionData>();
    collection->collectionName = String::FromUtf8("SampleSpriteCollection");
    collection->materials = zembla::Array<Ref<OrvexEngine::Material>>::New(1);
    (*collection->materials)[0] = material;
    collection->mainMaterial = material;
    // Entry i describes kSampleSprites[i], and the loop that adds the sprites passes the same i as
    // the sprite's index. The entries are all filled before the first sprite is added, so no
    // sprite meets an empty slot.
    collection->entries =
        zembla::Array<Ref<sprite_kit::zorpSpriteEntry>>::New(static_cast<int32_t>(kSampleSpriteCount));
    for (size_t i = 0; i < kSampleSpriteCount; ++i)
        (*collection->entries)[static_cast<int32_t>(i)] = MakeCellEntry(kSampleSprites[i], material);
    Ref<sprite_kit::zorpSprite> tinted;
    for (size_t i = 0; i < kSampleSpriteCount; ++i)
    {
        // An object that is not found is passed over, but its entry stays in the collection, so
        // the indices of later sprites still match.
        GameObject* object = GameObject::Find(String::FromUtf8(kSampleSprites[i].objectName).Get());
        if (object == nullptr)
            continue;
        Ref<sprite_kit::zorpSprite> sprite = sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpSprite>(
            object, Ref<sprite_kit::zorpSpriteCollectionData>(collection), static_cast<int32_t>(i));
        if (i == 0)
            tinted = sprite;
    }
    return tinted;
}

void Sample::Awake()
{
    Debug::Log(String::FromUtf8("Sample: Awake"));
}

void Sample::Start()
{
    Debug::Log(String::FromUtf8("Sample: Start"));
    StartCoroutine(CountSeconds());
    // The first tick comes after two seconds and the next ones two seconds apart. The method is
    // given by name, so this string has to match the one ZemblaDescribe registers for Tick.
    InvokeRepeating(String::FromUtf8("Tick"), 2.0f, 2.0f);
    StartPathLine();
    StartKitCamera();
    // May be null when no material was found; Update then leaves out the tint.
    tintedSprite = StartSprites();
    using OrvexEngine::GameObject;
    // Both labels are optional: when an object is not found its reference is not assigned, and
    // Update passes over it.
    if (GameObject* label = GameObject::Find(String::FromUtf8(kSampleKitLabelName).Get()))
        secondsLabel = Ref<sprite_kit::zorpTextMesh>(label->GetComponent<sprite_kit::zorpTextMesh>());
    if (GameObject* text = GameObject::Find(String::FromUtf8(kSampleKitText3DName).Get()))
        secondsText = Ref<text_kit::TextKit3D>(text->GetComponent<text_kit::TextKit3D>());
    // Update writes the labels only when the number changes, so starting at 0 leaves the scene's
    // own text in place until the clock reaches one second.
    shownSeconds = 0;
    Ref<String> url = PlayerPrefs::GetString(String::FromUtf8("SampleURL"), String::FromUtf8(""));
    if (!String::IsNullOrEmpty(url))
        StartCoroutine(Fetch(url));
}

// The url is taken by value, so the coroutine keeps its own reference to the string while it is
// suspended.
zembla::Ref<zembla::IEnumerator> Sample::Fetch(Ref<String> url)
{
    Debug::Log(String::Concat(String::FromUtf8("Sample: fetching "), url));
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>(url);
    // The error and the text are read only after this wait, when the request has finished.
    co_yield request;
    Ref<String> error = request->get_error();
    if (!String::IsNullOrEmpty(error))
        Debug::LogWarning(String::Concat(String::FromUtf8("Sample: fetch failed: "), error));
    else
        Debug::Log(String::Concat(String::FromUtf8("Sample: fetched "), request->get_text()));
    // Both outcomes reach this line, and it comes after the last read from the request.
    request->Dispose();
}

void Sample::Tick()
{
    Debug::Log(String::FromUtf8("Sample: Tick"));
}

// Each wait comes before its log line, so the numbers 1, 2 and 3 appear about one, two and three
// seconds after Start, and then the coroutine ends.
zembla::Ref<zembla::IEnumerator> Sample::CountSeconds()
{
    for (int32_t second = 1; second <= 3; ++second)
    {
        co_yield zembla::New<OrvexEngine::WaitForSeconds>(1.0f);
        Debug::Log(
            String::Concat(String::FromUtf8("Sample: second "), String::FromUtf8(std::to_string(second))));
    }
}

// The animated quad's parent plays "Slide".
void StartSlide()
{
    using OrvexEngine::GameObject;
    GameObject* parent = GameObject::Find(String::FromUtf8(kSampleSlideParentName).Get());
    OrvexEngine::Animator* animator =
        parent != nullptr ? parent->GetComponent<OrvexEngine::Animator>() : nullptr;
    if (animator == nullptr)
    {
        Debug::Log(String::FromUtf8("Sample: no animator, so no slide"));
        return;
    }
    // The state is looked up by the hash of its name, so the constant must equal the state's name
    // in the controller.
    animator->Play(OrvexEngine::Animator::StringToHash(String::FromUtf8(kSampleSlideStateName)));
}

void Sample::Update()
{
    Debug::Log(String::FromUtf8("Sample: Update"));
    // Counted before the comparisons, so the first call sees 1, the slide starts in the second and
    // the tint falls in the third. Testing for equality makes each happen once.
    ++updates;
    if (updates == kSampleSlideUpdate)
        StartSlide();
    if (updates == kSampleSpriteTintUpdate && OrvexEngine::Object::op_Implicit(tintedSprite.Get()))
        tintedSprite->set_TintColor(OrvexEngine::Color(kSampleSpriteTint[0], kSampleSpriteTint[1],
                                                       kSampleSpriteTint[2], kSampleSpriteTint[3]));
    // The kit label shows the whole seconds passed, changed once a second.
    const int32_t seconds = static_cast<int32_t>(Time::get_time());
    // The cast drops the fraction, so 2.9 seconds still shows 2. Comparing for any difference lets
    // a long frame from 1.9 to 4.2 go straight to 4, and no string is built in frames where the
    // number stays the same.
    if (seconds != shownSeconds)
    {
        shownSeconds = seconds;
        Ref<String> shown = String::FromUtf8((kSampleKitLabelPrefix + std::to_string(seconds)).c_str());
        if (OrvexEngine::Object::op_Implicit(secondsLabel.Get()))
            secondsLabel->set_Text(shown);
        if (OrvexEngine::Object::op_Implicit(secondsText.Get()))
            secondsText->set_text(shown);
    }
    EngineRef<Transform> transform = get_transform();
    // Scaling by the frame's duration keeps the speed the same at any frame rate: a frame of 0.02
    // seconds moves the object 0.01 units.
    transform->Translate(Vector3(kDriftPerSecond * Time::get_deltaTime(), 0.0f, 0.0f));
}

// Gives the runtime the names and attributes of the class's members. CountSeconds and Fetch are
// not listed, as Start calls them directly and passes their enumerators to StartCoroutine.
void ZemblaDescribe(zembla::ClassBuilder<Sample>& c)
{
    c.Name("", "Sample").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Sample, tintedSprite, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, Sample, updates, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, Sample, secondsLabel, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, Sample, secondsText, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, Sample, shownSeconds, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&Sample::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&Sample::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&Sample::Update>("Update", zembla::kMethodAttrPrivate);
    ZEMBLA_FIELD(c, Sample, buttonTexture, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&Sample::Tick>("Tick", zembla::kMethodAttrPrivate);
    c.Method<&Sample::OnGUI>("OnGUI", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Sample);
} // namespace app_scripts
