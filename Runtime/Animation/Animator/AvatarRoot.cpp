/*
 * Scores every transform of a hierarchy, until an early exit, as a possible avatar root and keeps
 * the best. The hierarchy is flattened first, then one of two scorers rates each candidate by what
 * lies beneath it, so a candidate's own name never counts.
 */
#include "Runtime/Animation/Animator/AvatarRoot.h"

#include <cstring>

#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Parents come before their descendants, an order the early exit in FindAvatarRoot relies on.
void CollectHierarchy(Transform& transform, dynamic_array<Transform*>& out)
{
    out.push_back(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectHierarchy(transform.GetChild(i), out);
}

// The skeleton nodes under `node` found among the children of `transform`,
// each with the matches below it. `running` is the path register of
// `transform` relative to the candidate.
int ScoreBySkeleton(const kinetra::Skeleton& skeleton, Transform& transform, int32_t node, uint32_t running)
{
    const int childCount = transform.GetChildrenCount();
    if (childCount == 0)
        return 0;
    int score = 0;
    int matched = 0;
    // Starting at node relies on children being stored after their parent.
    for (uint32_t j = static_cast<uint32_t>(node); j < skeleton.m_Count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != node)
            continue;
        for (int k = 0; k < childCount; ++k)
        {
            // Starts past the children already matched, so equal ordering hits at once: with 3
            // children and 1 matched, it tries 1, 2, 0.
            Transform& child = transform.GetChild((matched + k) % childCount);
            const uint32_t path = AppendPathHash(running, child.GetGameObject().GetName());
            // The IDs are finished CRCs, hence the inversion; the recursion needs the uninverted
            // register to extend the path.
            if (~path != skeleton.m_ID[j])
                continue;
            ++matched;
            score += 1 + ScoreBySkeleton(skeleton, child, static_cast<int32_t>(j), path);
            break;
        }
    }
    return score;
}

// Looks at direct children only, unlike the skeleton scorer.
int ScoreByNames(Transform& transform, const uint32_t* nameIDs, uint32_t nameIDCount)
{
    int score = 0;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        const char* name = transform.GetChild(i).GetGameObject().GetName();
        const uint32_t hash = CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name)));
        for (uint32_t k = 0; k < nameIDCount; ++k)
            score += nameIDs[k] == hash ? 1 : 0;
    }
    return score;
}
} // namespace

Transform* FindAvatarRoot(const kinetra::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& root, bool matchBySkeleton)
{
    dynamic_array<Transform*> candidates(kMemTempAlloc);
    CollectHierarchy(root, candidates);
    Transform* best = nullptr;
    int bestScore = 0;
    const int count = static_cast<int>(candidates.size());
    for (int i = 0; i < count; ++i)
    {
        // Skeleton node 0 stands for the candidate itself, with an empty path.
        const int score =
            matchBySkeleton
                ? (skeleton.m_Count > 0 ? ScoreBySkeleton(skeleton, *candidates[i], 0, 0xFFFFFFFFu) : 0)
                : ScoreByNames(*candidates[i], nameIDs, nameIDCount);
        // On a tie the earlier candidate stays, so an ancestor beats its descendant.
        if (score > bestScore)
        {
            bestScore = score;
            best = candidates[i];
        }
        // Later candidates have only later entries below them. With count 10 and i 3, six remain,
        // so a score of 6 can't be beaten while each transform earns at most one point.
        if (bestScore >= count - i - 1 && best != nullptr)
            break;
    }
    return best;
}
