// The viewer's attached object and its release at the close.
#include "render/scene/viewer_attachment.h"

#include "render/scene/viewer_scene.h"

void AttachViewerObject(GENERICVIEWER* viewer, VIEWER_ATTACHMENT* object)
{
    if (VIEWER_SCENE* scene = SceneOf(viewer))
        scene->attachedObject = object;
}

void SceneOnClose(GENERICVIEWER* viewer)
{
    VIEWER_SCENE* scene = SceneOf(viewer);
    if (!scene || !scene->attachedObject)
        return;
    // Forgotten before the call: a release that closes again finds nothing.
    VIEWER_ATTACHMENT* object = scene->attachedObject;
    scene->attachedObject = nullptr;
    object->Release();
}
