/*
 * Makes, empties and frees chart map records; a release frees the pixels before the record because
 * their pointer is read from it, and a cleared record is back in its just-created state.
 */
#include "Runtime/Lighting/GI/GIChartMap.h"

#include "Platform/GIKit/GeoMemory.h"

GIChartMap* CreateGIChartMap()
{
    GIChartMap* chartMap = static_cast<GIChartMap*>(gikit::AllocateGILabel(sizeof(GIChartMap), 16));
    if (chartMap != nullptr)
        *chartMap = GIChartMap{nullptr, 0, 0};
    return chartMap;
}

void ClearGIChartMap(GIChartMap& chartMap)
{
    gikit::FreeGILabel(chartMap.m_Pixels);
    chartMap = GIChartMap{nullptr, 0, 0};
}

void ReleaseGIChartMap(GIChartMap* chartMap)
{
    if (chartMap == nullptr)
        return;
    ClearGIChartMap(*chartMap);
    gikit::FreeGILabel(chartMap);
}
