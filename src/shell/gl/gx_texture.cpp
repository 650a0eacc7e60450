// The device's texture side: pixel-store records, the texture-unit cache,
// storage and parameter helpers, the upload-format table and textures made
// from pixel data.
//
// Index of this file:
// [SECTION] Pixel store
// [SECTION] Texture-unit cache
// [SECTION] Storage and parameters
// [SECTION] Upload formats
// [SECTION] Textures from pixels
#include "shell/gl/gx_device.h"

#include "core/common_heap.h"

#include <cstring>

//-------------------------------------------------------------------------
// [SECTION] Pixel store
//-------------------------------------------------------------------------

namespace {

// The position of a name in this table is its index in GX_PIXEL_STORE::values: pack settings in 0
// to 7, unpack settings in 8 to 15. Reordering it would silently change what Defaults() sets by
// number.
const GLenum kPixelStoreNames[16] = {
    GL_PACK_SWAP_BYTES,   GL_PACK_LSB_FIRST,    GL_PACK_ROW_LENGTH,    GL_PACK_IMAGE_HEIGHT,
    GL_PACK_SKIP_ROWS,    GL_PACK_SKIP_PIXELS,  GL_PACK_SKIP_IMAGES,   GL_PACK_ALIGNMENT,
    GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST,  GL_UNPACK_ROW_LENGTH,  GL_UNPACK_IMAGE_HEIGHT,
    GL_UNPACK_SKIP_ROWS,  GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_IMAGES, GL_UNPACK_ALIGNMENT,
};

} // namespace

// Zero is GL's own initial value for these settings, apart from the two alignments at indices 7
// and 15, which start at 4.
GX_PIXEL_STORE GX_PIXEL_STORE::Defaults()
{
    GX_PIXEL_STORE r = {};
    r.values[7] = 4;
    r.values[15] = 4;
    return r;
}

// A linear search for the index of pname in values. An unknown name gives -1, so a caller must
// check the result before indexing unless the name is a known constant, as in TexSubImage2D, where
// GL_UNPACK_ALIGNMENT gives 15.
int GX_PIXEL_STORE::Field(GLenum pname)
{
    for (int i = 0; i < 16; ++i)
        if (kPixelStoreNames[i] == pname)
            return i;
    return -1;
}

// The inverse of Field; an index outside 0 to 15 gives 0.
GLenum GX_PIXEL_STORE::Name(int field)
{
    return field >= 0 && field < 16 ? kPixelStoreNames[field] : 0;
}

//-------------------------------------------------------------------------
// [SECTION] Texture-unit cache
//-------------------------------------------------------------------------

void GX_TEXTURE_UNITS::ActivateUnit(GLenum unitEnum)
{
    // usedUnits is one more than the highest unit ever activated since Reset: GL_TEXTURE4 gives
    // index 4 and raises it to at least 5. DeleteTexture scans only that far, so the count is
    // updated even when the unit is already active.
    const int index = int(unitEnum) - GL_TEXTURE0;
    if (index >= 0 && uint32_t(index) + 1 > usedUnits)
        usedUnits = uint32_t(index) + 1;
    if (activeUnit == unitEnum)
        return;
    device->gl.glActiveTexture(unitEnum);
    activeUnit = unitEnum;
}

// Returns 1 when the unit's record changed and 0 when nothing was done. Only the name is compared,
// not the target.
int GX_TEXTURE_UNITS::BindTextureIfChanged(int unit, int32_t name, GLenum target)
{
    if (unit < 0 || unit >= GX_TEXTURE_UNIT_COUNT)
        return 0;
    // This early return leaves the active unit as it was. Code that goes on to change the bound
    // texture must activate the unit itself, as the helpers below do.
    if (units[unit].name == name)
        return 0;
    ActivateUnit(GLenum(GL_TEXTURE0 + unit));
    units[unit].name = name;
    units[unit].target = target;
    // The name -1 stands for no texture: it is recorded, but never handed to GL.
    if (name != -1)
        device->gl11.glBindTexture(target, GLuint(name));
    return 1;
}

void GX_TEXTURE_UNITS::BindTexture(int unit, int32_t name, GLenum target)
{
    BindTextureIfChanged(unit, name, target);
}

// Binds name 0 through the cache, so an enum outside the cached units is ignored and a unit
// already at 0 costs no GL call.
void GX_TEXTURE_UNITS::UnbindUnit(GLenum unitEnum, GLenum target)
{
    BindTexture(int(unitEnum) - GL_TEXTURE0, 0, target);
}

// Clears the records without any GL call, so they are true only if the context's units have
// nothing bound at this point.
void GX_TEXTURE_UNITS::Reset(GX_DEVICE* owner)
{
    device = owner;
    for (GX_TEXTURE_UNIT& u : units)
        u = {0, 0};
    usedUnits = 0;
}

int32_t GX_TEXTURE_UNITS::NewTextureName()
{
    return device->NewTextureName();
}

// Deletes the texture and sets the caller's variable to -1, so a second call with the same
// variable does nothing.
void GX_TEXTURE_UNITS::DeleteTexture(int32_t* name)
{
    if (!name || *name == 0 || *name == -1)
        return;
    // GL may hand out a deleted name again. A record still holding it would make
    // BindTextureIfChanged skip the bind of the new texture, so each unit showing the name is
    // unbound first. This can change the active unit.
    for (uint32_t i = 0; i < usedUnits && i < uint32_t(GX_TEXTURE_UNIT_COUNT); ++i)
        if (units[i].name == *name)
            UnbindUnit(GLenum(GL_TEXTURE0 + i), units[i].target);
    const GLuint n = GLuint(*name);
    device->gl11.glDeleteTextures(1, &n);
    *name = -1;
}

//-------------------------------------------------------------------------
// [SECTION] Storage and parameters
//-------------------------------------------------------------------------

void GX_TEXTURE_UNITS::AllocTexture2D(GLenum unitEnum, GLenum internalFormat, int32_t width, int32_t height)
{
    // The storage goes to whatever texture is bound to GL_TEXTURE_2D on this unit, so the caller
    // must bind it beforehand. The same holds for the other Alloc and Set helpers.
    ActivateUnit(unitEnum);
    GLenum format, type;
    FormatForInternalFormat(internalFormat, &format, &type);
    device->gl11.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, type, nullptr);
    // GL's default minification filter expects mipmaps, and a texture with level 0 alone would be
    // incomplete under it. Nearest filtering makes the new storage usable at once.
    device->gl11.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    device->gl11.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GX_TEXTURE_UNITS::AllocTexture2DMultisample(GLenum unitEnum, int32_t samples, GLenum internalFormat, int32_t width,
                                                 int32_t height)
{
    ActivateUnit(unitEnum);
    // No filters are set here: multisample textures have no sampler state, and GL rejects such
    // parameters for this target.
    device->gl.glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, internalFormat, width, height, GL_FALSE);
}

void GX_TEXTURE_UNITS::AllocTexture(GLenum unitEnum, GLenum internalFormat, int32_t width, int32_t height,
                                    int32_t samples)
{
    // Sample counts of 0 and 1 both mean an ordinary 2D texture. GX_RENDER_TARGET::Create picks
    // its bind target with the same test, and the two must stay in step.
    if (samples > 1)
        AllocTexture2DMultisample(unitEnum, samples, internalFormat, width, height);
    else
        AllocTexture2D(unitEnum, internalFormat, width, height);
}

void GX_TEXTURE_UNITS::AllocRGBA8(GLenum unitEnum, int32_t width, int32_t height, const void* pixels)
{
    AllocTexture2D(unitEnum, GL_RGBA8, width, height);
    // Without pixels the storage is left with undefined contents. TexSubImage2D ignores its unit
    // argument, so the upload relies on AllocTexture2D having activated the unit.
    if (pixels)
        device->TexSubImage2D(unitEnum, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void GX_TEXTURE_UNITS::AllocRGBA8WithData(GLenum unitEnum, int32_t width, int32_t height, const void* pixels)
{
    AllocTexture2D(unitEnum, GL_RGBA8, width, height);
    GLenum format, type;
    FormatForInternalFormat(GL_RGBA8, &format, &type);
    // The table gives GL_RGBA with GL_UNSIGNED_BYTE for GL_RGBA8. Null pixels are ignored inside
    // TexSubImage2D.
    device->TexSubImage2D(unitEnum, width, height, format, type, pixels);
}

void GX_TEXTURE_UNITS::AllocCompressedRGBA(GLenum unitEnum, int32_t width, int32_t height, const void* pixels)
{
    ActivateUnit(unitEnum);
    // GL compresses the plain RGBA bytes itself and picks the concrete format. The pixels go
    // straight to glTexImage2D, so the pixel-store state current at the call applies, not the
    // tight packing of TexSubImage2D.
    device->gl11.glTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    device->gl11.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    device->gl11.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GX_TEXTURE_UNITS::AllocDepth32F(GLenum unitEnum, int32_t width, int32_t height)
{
    ActivateUnit(unitEnum);
    // The format pair is written out because GL_DEPTH_COMPONENT32F has no row in the table of
    // FormatForInternalFormat. The fallback pair there is a colour format, which GL refuses for
    // depth storage.
    device->gl11.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                              nullptr);
}

// The parameters are stored in the texture bound to target on this unit, not in the unit, so they
// stay with the texture after it is unbound.
void GX_TEXTURE_UNITS::SetTextureParameters(GLenum target, GLenum unitEnum, GLint minFilter, GLint magFilter,
                                            GLint wrapS, GLint wrapT)
{
    ActivateUnit(unitEnum);
    device->gl11.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    device->gl11.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    device->gl11.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapS);
    device->gl11.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapT);
}

void GX_TEXTURE_UNITS::SetTexture2DParameters(GLenum unitEnum, GLint minFilter, GLint magFilter, GLint wrapS,
                                              GLint wrapT)
{
    SetTextureParameters(GL_TEXTURE_2D, unitEnum, minFilter, magFilter, wrapS, wrapT);
}

// The colour has an effect only where a wrap mode is GL_CLAMP_TO_BORDER, as for the shadow map.
void GX_TEXTURE_UNITS::SetBorderColor(GLenum unitEnum, const float color[4])
{
    ActivateUnit(unitEnum);
    device->gl11.glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color);
}

// The parameter comes from an extension, so callers check for it first, as TextureFromPixels does.
void GX_TEXTURE_UNITS::SetMaxAnisotropy(GLenum unitEnum, float value)
{
    ActivateUnit(unitEnum);
    device->gl11.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, value);
}

// bitsPerPixel describes the source only: 24 means B, G, R bytes, and any other value means B, G,
// R, A. The stored format is internalFormat, chosen separately.
void GX_TEXTURE_UNITS::UploadTexture2DMipmapped(GLenum unitEnum, GLenum internalFormat, int32_t width, int32_t height,
                                                int32_t bitsPerPixel, const void* pixels)
{
    AllocTexture2D(unitEnum, internalFormat, width, height);
    SetTexture2DParameters(unitEnum, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    device->TexSubImage2D(unitEnum, width, height, bitsPerPixel == 24 ? GL_BGR : GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // Mipmaps are built from level 0, so this must follow the upload. The nearest filters set
    // above ignore them until the caller picks a mipmap filter.
    device->gl.glGenerateMipmap(GL_TEXTURE_2D);
}

// Attaches to the framebuffer currently bound to framebufferTarget; the caller binds it first.
void GX_TEXTURE_UNITS::AttachTexture2D(GLenum framebufferTarget, GLenum attachment, GLuint texture, GLint level)
{
    device->gl.glFramebufferTexture2D(framebufferTarget, attachment, GL_TEXTURE_2D, texture, level);
}

// Takes the texture target as well, since a multisample texture must be attached as
// GL_TEXTURE_2D_MULTISAMPLE.
void GX_TEXTURE_UNITS::FramebufferTexture2D(GLenum framebufferTarget, GLenum attachment, GLenum textureTarget,
                                            GLuint texture, GLint level)
{
    device->gl.glFramebufferTexture2D(framebufferTarget, attachment, textureTarget, texture, level);
}

// Writes level 0 of the texture bound on the active unit; the unit parameter is unnamed and has no
// effect, so callers must activate the right unit first.
void GX_DEVICE::TexSubImage2D(GLenum, int32_t width, int32_t height, GLenum format, GLenum type, const void* pixels)
{
    if (!pixels)
        return;
    GX_PIXEL_STORE tight = GX_PIXEL_STORE::Defaults();
    // Rows are read without padding. With a width of 3 in BGR a row is 9 bytes; the default
    // alignment of 4 would step 12 bytes and shear the picture.
    tight.values[GX_PIXEL_STORE::Field(GL_UNPACK_ALIGNMENT)] = 1;
    GX_SCOPED_PIXEL_STORE store(this, tight);
    gl11.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, pixels);
}

//-------------------------------------------------------------------------
// [SECTION] Upload formats
//-------------------------------------------------------------------------

bool FormatForInternalFormat(GLenum internalFormat, GLenum* format, GLenum* type)
{
    // Each row pairs an internal format with the client format and type that describe its pixels.
    // The first row uses the old component count 4 as an internal format.
    struct ROW {
        GLenum internal, format, type;
    };
    // Three-component 8-bit data is in BGR order, the order of the bitmaps
    // the images come from.
    static const ROW rows[] = {
        {4, GL_BGRA, GL_UNSIGNED_BYTE},
        {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
        {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
        {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
        {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE},
        {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_BGR, GL_UNSIGNED_BYTE},
        {GL_RG8, GL_BGR, GL_UNSIGNED_BYTE},
        {GL_RGB8UI, GL_BGR, GL_UNSIGNED_BYTE},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_COMPRESSED_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGBA8UI, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {GL_R8UI, GL_RED, GL_UNSIGNED_BYTE},
        {GL_R16F, GL_RED, GL_HALF_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT},
        {GL_R8I, GL_RED, GL_BYTE},
        {GL_R32I, GL_RED, GL_INT},
        {GL_R32UI, GL_RED, GL_UNSIGNED_INT},
        {GL_RG32F, GL_RG, GL_FLOAT},
        {GL_RG8I, GL_RG, GL_BYTE},
        {GL_RG8UI, GL_RG, GL_UNSIGNED_BYTE},
        {GL_RG32I, GL_RG, GL_INT},
        {GL_RG32UI, GL_RG, GL_UNSIGNED_INT},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_RGB32F, GL_RGB, GL_FLOAT},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
        {GL_STENCIL_INDEX8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE},
        {GL_RGBA32UI, GL_RGBA, GL_UNSIGNED_INT},
        {GL_RGB32UI, GL_BGR, GL_UNSIGNED_INT},
        {GL_RGBA32I, GL_RGBA, GL_INT},
        {GL_RGB32I, GL_BGR, GL_INT},
        {GL_RGBA8I, GL_RGBA, GL_BYTE},
        {GL_RGB8I, GL_BGR, GL_BYTE},
    };
    // Both outputs are written even when no row matches: they become GL_RGBA and GL_FLOAT, and the
    // result is false. The callers in the texture helpers ignore the result and depend on that.
    for (const ROW& r : rows)
        if (r.internal == internalFormat) {
            *format = r.format;
            *type = r.type;
            return true;
        }
    *format = GL_RGBA;
    *type = GL_FLOAT;
    return false;
}

//-------------------------------------------------------------------------
// [SECTION] Textures from pixels
//-------------------------------------------------------------------------

int32_t GX_DEVICE::TextureFromPixels(const void* pixels, int32_t bitsPerPixel, int32_t width, int32_t height, int32_t,
                                     GLenum internalFormat)
{
    // The caller owns the returned name. The pixels must be tightly packed, because the upload
    // uses an alignment of 1.
    const int32_t name = NewTextureName();
    textureUnits.BindTexture(0, name, GL_TEXTURE_2D);
    textureUnits.UploadTexture2DMipmapped(GL_TEXTURE0, internalFormat, width, height, bitsPerPixel, pixels);
    // Replaces the nearest and clamping settings of the upload. The mipmap filter is valid only
    // because the mipmaps exist by now.
    textureUnits.SetTexture2DParameters(GL_TEXTURE0, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
    if (HasExtension(GX_EXT_TEXTURE_FILTER_ANISOTROPIC))
        textureUnits.SetMaxAnisotropy(GL_TEXTURE0, textureUnits.maxAnisotropy);
    // Unit 0 ends with no 2D texture; whatever was bound there before is not restored.
    textureUnits.UnbindUnit(GL_TEXTURE0, GL_TEXTURE_2D);
    return name;
}

// Takes ownership of the image: every path with a non-null image frees it, including those that
// return 0. For a null image the two size outputs are left untouched.
int32_t GX_DEVICE::TextureFromImage(GX_IMAGE* image, int32_t* width, int32_t* height)
{
    if (!image)
        return 0;
    *width = image->width;
    *height = image->height;
    const GLenum internalFormat = image->bitsPerPixel == 24 ? GL_RGB8 : GL_RGBA8;
    // Bytes of real pixels in a row. A 24-bit image 3 pixels wide has 9 of them in a stride of 12
    // and needs packing; 32-bit rows from CreateImage have no padding and are uploaded directly.
    const size_t packedRow = size_t(image->width) * size_t(image->bitsPerPixel) / 8;
    uint8_t* packed = nullptr;
    const uint8_t* pixels = image->pixels;
    if (packedRow < size_t(image->stride)) {
        packed = static_cast<uint8_t*>(CommonHeapAlloc(packedRow * size_t(image->height)));
        if (packed) {
            // Copies the rows in their stored order, dropping only the padding at the end of each.
            for (int32_t r = 0; r < image->height; ++r)
                std::memcpy(packed + packedRow * size_t(r), image->pixels + size_t(image->stride) * size_t(r), packedRow);
            pixels = packed;
        }
    }
    // Without room to pack, the padded rows would be read as pixels: no texture.
    const int32_t name =
        pixels == packed || packedRow == size_t(image->stride)
            ? TextureFromPixels(pixels, image->bitsPerPixel, image->width, image->height, 0, internalFormat)
            : 0;
    // GL has copied the pixels by the time the upload call returns, so both the packed copy and
    // the image can go.
    if (packed)
        CommonHeapFree(packed);
    FreeImage(image);
    return name;
}
