// Glow halos of the 3D content passes: the halo pass (after the cel outline)
// and its merge over the image (after the transparent passes). Nothing
// without the glow switch or without glow objects.
#pragma once

class GENERICVIEWER;
struct VIEWER_SCENE;

void RenderGlowHalos(GENERICVIEWER* viewer, VIEWER_SCENE* scene);
void MergeGlowHalos(GENERICVIEWER* viewer, VIEWER_SCENE* scene);
