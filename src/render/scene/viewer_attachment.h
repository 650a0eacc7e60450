// An object an application attaches to its viewer for the viewer's life on
// screen: the window's close releases it, once.
#pragma once

class GENERICVIEWER;

class VIEWER_ATTACHMENT {
public:
    virtual ~VIEWER_ATTACHMENT() = default;
    // Called once, when the viewer's window closes.
    virtual void Release() = 0;
};

// Attaches the object (null detaches without releasing); a previous object
// is replaced without being released. Call on the viewer's thread.
void AttachViewerObject(GENERICVIEWER* viewer, VIEWER_ATTACHMENT* object);
// The viewer's OnClose: releases the attached object and forgets it; a
// second call does nothing.
void SceneOnClose(GENERICVIEWER* viewer);
