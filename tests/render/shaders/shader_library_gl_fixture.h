// A GL test with the thread's shader library installed and bound to its
// descriptors; the programs it built are released at the end.
#pragma once

#include "../../shell/gl_test_context.h"

#include "render/shaders/shader_library.h"
#include "render/shaders/shader_library_hooks.h"

class SHADER_LIBRARY_GL_TEST : public GL_TEST {
protected:
    void SetUp() override
    {
        GL_TEST::SetUp();
        if (HasFatalFailure())
            return;
        InstallShaderLibraryHooks();
        library = GetShaderLibrary();
        ASSERT_NE(library, nullptr);
        library->BindDescriptors();
    }

    void TearDown() override
    {
        if (device.context && library) {
            library->ReleaseAll(&device);
            device.SetCurrentProgram(nullptr, 0);
        }
        GL_TEST::TearDown();
    }

    SHADER_LIBRARY* library = nullptr;
};
