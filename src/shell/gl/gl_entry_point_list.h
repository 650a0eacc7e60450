// The device's OpenGL entry-point table: the 198 functions beyond OpenGL 1.1
// that the program calls, in table order, with their signatures.
//
// GX_GL_ENTRY_POINT_LIST(X) expands X(name, return type, (parameters)) once
// per entry. The two swap-interval entries keep their names but are served by
// the platform layer (there is no window-system loader of that name here).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// Keeps names, return types and parameter lists in one place, so that whatever a caller builds
// from them by passing its own X follows the same order. An X that yields "ret (*name) params;"
// turns the first entry into "void (*glEnablei) (GLenum target, GLuint index);". The parameters
// stay in parentheses so that their commas reach X as one argument. Nothing separates the entries,
// so X must supply its own semicolon or comma. An entry added in the middle shifts the position of
// those after it. A // comment inside the list would swallow the rest, since the backslashes join
// the lines first.
#define GX_GL_ENTRY_POINT_LIST(X) \
    X(glEnablei, void, (GLenum target, GLuint index)) \
    X(glDisablei, void, (GLenum target, GLuint index)) \
    X(glBlendColor, void, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)) \
    X(glBindBuffer, void, (GLenum target, GLuint buffer)) \
    X(glBufferData, void, (GLenum target, GLsizeiptr size, const void *data, GLenum usage)) \
    X(glTexBuffer, void, (GLenum target, GLenum internalformat, GLuint buffer)) \
    X(glBufferSubData, void, (GLenum target, GLintptr offset, GLsizeiptr size, const void *data)) \
    X(glDeleteBuffers, void, (GLsizei n, const GLuint *buffers)) \
    X(glMapBufferRange, void *, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)) \
    X(glVertexAttribDivisor, void, (GLuint index, GLuint divisor)) \
    X(glMultiDrawArraysIndirect, void, (GLenum mode, const void *indirect, GLsizei drawcount, GLsizei stride)) \
    X(glMultiDrawElementsIndirect, void, (GLenum mode, GLenum type, const void *indirect, GLsizei drawcount, GLsizei stride)) \
    X(glMultiDrawArraysIndirectCountARB, void, (GLenum mode, const void *indirect, GLintptr drawcount, GLsizei maxdrawcount, GLsizei stride)) \
    X(glMultiDrawElementsIndirectCountARB, void, (GLenum mode, GLenum type, const void *indirect, GLintptr drawcount, GLsizei maxdrawcount, GLsizei stride)) \
    X(glDrawArraysIndirect, void, (GLenum mode, const void *indirect)) \
    X(glBindBufferARB, void, (GLenum target, GLuint buffer)) \
    X(glGenBuffersARB, void, (GLsizei n, GLuint *buffers)) \
    X(glBufferDataARB, void, (GLenum target, GLsizeiptrARB size, const void *data, GLenum usage)) \
    X(glDeleteBuffersARB, void, (GLsizei n, const GLuint *buffers)) \
    X(glCreateProgram, GLuint, (void)) \
    X(glCreateShader, GLuint, (GLenum type)) \
    X(glGetShaderInfoLog, void, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog)) \
    X(glAttachShader, void, (GLuint program, GLuint shader)) \
    X(glDetachShader, void, (GLuint program, GLuint shader)) \
    X(glLinkProgram, void, (GLuint program)) \
    X(glUseProgram, void, (GLuint program)) \
    X(glGetUniformLocation, GLint, (GLuint program, const GLchar *name)) \
    X(glGetActiveUniform, void, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLint *size, GLenum *type, GLchar *name)) \
    X(glGetActiveAttrib, void, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLint *size, GLenum *type, GLchar *name)) \
    X(glMapBufferARB, void *, (GLenum target, GLenum access)) \
    X(glUnmapBufferARB, GLboolean, (GLenum target)) \
    X(glMapBuffer, void *, (GLenum target, GLenum access)) \
    X(glUnmapBuffer, GLboolean, (GLenum target)) \
    X(glCopyBufferSubData, void, (GLenum readTarget, GLenum writeTarget, GLintptr readOffset, GLintptr writeOffset, GLsizeiptr size)) \
    X(glGetBufferSubData, void, (GLenum target, GLintptr offset, GLsizeiptr size, void *data)) \
    X(glUniform1f, void, (GLint location, GLfloat v0)) \
    X(glUniform2f, void, (GLint location, GLfloat v0, GLfloat v1)) \
    X(glUniform3f, void, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2)) \
    X(glUniform4f, void, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3)) \
    X(glUniform1fv, void, (GLint location, GLsizei count, const GLfloat *value)) \
    X(glUniform2fv, void, (GLint location, GLsizei count, const GLfloat *value)) \
    X(glUniform3fv, void, (GLint location, GLsizei count, const GLfloat *value)) \
    X(glUniform4fv, void, (GLint location, GLsizei count, const GLfloat *value)) \
    X(glUniform1iv, void, (GLint location, GLsizei count, const GLint *value)) \
    X(glUniform2iv, void, (GLint location, GLsizei count, const GLint *value)) \
    X(glUniform3iv, void, (GLint location, GLsizei count, const GLint *value)) \
    X(glUniform4iv, void, (GLint location, GLsizei count, const GLint *value)) \
    X(glUniform1uiv, void, (GLint location, GLsizei count, const GLuint *value)) \
    X(glUniform2uiv, void, (GLint location, GLsizei count, const GLuint *value)) \
    X(glUniform3uiv, void, (GLint location, GLsizei count, const GLuint *value)) \
    X(glUniform4uiv, void, (GLint location, GLsizei count, const GLuint *value)) \
    X(glUniform1i, void, (GLint location, GLint v0)) \
    X(glUniform2i, void, (GLint location, GLint v0, GLint v1)) \
    X(glUniform3i, void, (GLint location, GLint v0, GLint v1, GLint v2)) \
    X(glUniform4i, void, (GLint location, GLint v0, GLint v1, GLint v2, GLint v3)) \
    X(glUniform1ui, void, (GLint location, GLuint v0)) \
    X(glUniform2ui, void, (GLint location, GLuint v0, GLuint v1)) \
    X(glUniform3ui, void, (GLint location, GLuint v0, GLuint v1, GLuint v2)) \
    X(glUniform4ui, void, (GLint location, GLuint v0, GLuint v1, GLuint v2, GLuint v3)) \
    X(glUniform1d, void, (GLint location, GLdouble x)) \
    X(glUniform2d, void, (GLint location, GLdouble x, GLdouble y)) \
    X(glUniform3d, void, (GLint location, GLdouble x, GLdouble y, GLdouble z)) \
    X(glUniform4d, void, (GLint location, GLdouble x, GLdouble y, GLdouble z, GLdouble w)) \
    X(glUniformMatrix2fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glUniformMatrix3fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glUniformMatrix4fv, void, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value)) \
    X(glUniformMatrix2dv, void, (GLint location, GLsizei count, GLboolean transpose, const GLdouble *value)) \
    X(glUniformMatrix3dv, void, (GLint location, GLsizei count, GLboolean transpose, const GLdouble *value)) \
    X(glUniformMatrix4dv, void, (GLint location, GLsizei count, GLboolean transpose, const GLdouble *value)) \
    X(glGetUniformfv, void, (GLuint program, GLint location, GLfloat *params)) \
    X(glGetUniformiv, void, (GLuint program, GLint location, GLint *params)) \
    X(glGetUniformuiv, void, (GLuint program, GLint location, GLuint *params)) \
    X(glGetUniformdv, void, (GLuint program, GLint location, GLdouble *params)) \
    X(glFogCoordf, void, (GLfloat coord)) \
    X(glProgramParameteriEXT, void, (GLuint program, GLenum pname, GLint value)) \
    X(glGetUniformIndices, void, (GLuint program, GLsizei uniformCount, const GLchar *const*uniformNames, GLuint *uniformIndices)) \
    X(glGetActiveUniformsiv, void, (GLuint program, GLsizei uniformCount, const GLuint *uniformIndices, GLenum pname, GLint *params)) \
    X(glGetActiveUniformName, void, (GLuint program, GLuint uniformIndex, GLsizei bufSize, GLsizei *length, GLchar *uniformName)) \
    X(glGetUniformBlockIndex, GLuint, (GLuint program, const GLchar *uniformBlockName)) \
    X(glGetActiveUniformBlockiv, void, (GLuint program, GLuint uniformBlockIndex, GLenum pname, GLint *params)) \
    X(glGetActiveUniformBlockName, void, (GLuint program, GLuint uniformBlockIndex, GLsizei bufSize, GLsizei *length, GLchar *uniformBlockName)) \
    X(glUniformBlockBinding, void, (GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding)) \
    X(glBindBufferBase, void, (GLenum target, GLuint index, GLuint buffer)) \
    X(glBindAttribLocation, void, (GLuint program, GLuint index, const GLchar *name)) \
    X(glDeleteProgram, void, (GLuint program)) \
    X(glDeleteShader, void, (GLuint shader)) \
    X(glGetShaderiv, void, (GLuint shader, GLenum pname, GLint *params)) \
    X(glGetProgramiv, void, (GLuint program, GLenum pname, GLint *params)) \
    X(glGetProgramBinary, void, (GLuint program, GLsizei bufSize, GLsizei *length, GLenum *binaryFormat, void *binary)) \
    X(glProgramBinary, void, (GLuint program, GLenum binaryFormat, const void *binary, GLsizei length)) \
    X(glGetProgramInfoLog, void, (GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog)) \
    X(glGetAttribLocation, GLint, (GLuint program, const GLchar *name)) \
    X(glVertexAttribIPointer, void, (GLuint index, GLint size, GLenum type, GLsizei stride, const void *pointer)) \
    X(glVertexAttribPointer, void, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer)) \
    X(glEnableVertexAttribArray, void, (GLuint index)) \
    X(glDisableVertexAttribArray, void, (GLuint index)) \
    X(glBindVertexBuffer, void, (GLuint bindingindex, GLuint buffer, GLintptr offset, GLsizei stride)) \
    X(glVertexAttribFormat, void, (GLuint attribindex, GLint size, GLenum type, GLboolean normalized, GLuint relativeoffset)) \
    X(glVertexAttribBinding, void, (GLuint attribindex, GLuint bindingindex)) \
    X(glVertexAttribIFormat, void, (GLuint attribindex, GLint size, GLenum type, GLuint relativeoffset)) \
    X(glDrawArraysInstancedBaseInstance, void, (GLenum mode, GLint first, GLsizei count, GLsizei instancecount, GLuint baseinstance)) \
    X(glProvokingVertex, void, (GLenum mode)) \
    X(glFramebufferTexture2DEXT, void, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
    X(glCheckFramebufferStatus, GLenum, (GLenum target)) \
    X(glGenRenderbuffersEXT, void, (GLsizei n, GLuint *renderbuffers)) \
    X(glBindRenderbufferEXT, void, (GLenum target, GLuint renderbuffer)) \
    X(glRenderbufferStorageEXT, void, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height)) \
    X(glFramebufferRenderbufferEXT, void, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)) \
    X(glDeleteRenderbuffersEXT, void, (GLsizei n, const GLuint *renderbuffers)) \
    X(glActiveTexture, void, (GLenum texture)) \
    X(glGenerateMipmapEXT, void, (GLenum target)) \
    X(glBindProgramARB, void, (GLenum target, GLuint program)) \
    X(glProgramStringARB, void, (GLenum target, GLenum format, GLsizei len, const void *string)) \
    X(glGenProgramsARB, void, (GLsizei n, GLuint *programs)) \
    X(glDeleteProgramsARB, void, (GLsizei n, const GLuint *programs)) \
    X(glBindFramebuffer, void, (GLenum target, GLuint framebuffer)) \
    X(glFramebufferTexture2D, void, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
    X(glGenFramebuffers, void, (GLsizei n, GLuint *framebuffers)) \
    X(glDeleteFramebuffers, void, (GLsizei n, const GLuint *framebuffers)) \
    X(glBlitFramebuffer, void, (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter)) \
    X(glDeleteRenderbuffers, void, (GLsizei n, const GLuint *renderbuffers)) \
    X(glGenVertexArrays, void, (GLsizei n, GLuint *arrays)) \
    X(glGenRenderbuffers, void, (GLsizei n, GLuint *renderbuffers)) \
    X(glBindRenderbuffer, void, (GLenum target, GLuint renderbuffer)) \
    X(glRenderbufferStorage, void, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height)) \
    X(glFramebufferRenderbuffer, void, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)) \
    X(glRenderbufferStorageMultisample, void, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height)) \
    X(glBindVertexArray, void, (GLuint array)) \
    X(glTexImage2DMultisample, void, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height, GLboolean fixedsamplelocations)) \
    X(glGenerateMipmap, void, (GLenum target)) \
    X(glDeleteVertexArrays, void, (GLsizei n, const GLuint *arrays)) \
    X(glBlendFuncSeparate, void, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha)) \
    X(glBlendEquation, void, (GLenum mode)) \
    X(glClearBufferuiv, void, (GLenum buffer, GLint drawbuffer, const GLuint *value)) \
    X(glClearBufferiv, void, (GLenum buffer, GLint drawbuffer, const GLint *value)) \
    X(glClearBufferfv, void, (GLenum buffer, GLint drawbuffer, const GLfloat *value)) \
    X(glClearBufferfi, void, (GLenum buffer, GLint drawbuffer, GLfloat depth, GLint stencil)) \
    X(glGetBufferParameteriv, void, (GLenum target, GLenum pname, GLint *params)) \
    X(glGenQueries, void, (GLsizei n, GLuint *ids)) \
    X(glDeleteQueries, void, (GLsizei n, const GLuint *ids)) \
    X(glIsQuery, GLboolean, (GLuint id)) \
    X(glBeginQuery, void, (GLenum target, GLuint id)) \
    X(glEndQuery, void, (GLenum target)) \
    X(glGetQueryiv, void, (GLenum target, GLenum pname, GLint *params)) \
    X(glGetQueryObjectiv, void, (GLuint id, GLenum pname, GLint *params)) \
    X(glGetQueryObjectuiv, void, (GLuint id, GLenum pname, GLuint *params)) \
    X(glGetQueryObjecti64v, void, (GLuint id, GLenum pname, GLint64 *params)) \
    X(glGetQueryObjectui64v, void, (GLuint id, GLenum pname, GLuint64 *params)) \
    X(glQueryCounter, void, (GLuint id, GLenum target)) \
    X(glGetInteger64v, void, (GLenum pname, GLint64 *data)) \
    X(glGetIntegeri_v, void, (GLenum target, GLuint index, GLint *data)) \
    X(glDrawBuffers, void, (GLsizei n, const GLenum *bufs)) \
    X(glFramebufferTexture, void, (GLenum target, GLenum attachment, GLuint texture, GLint level)) \
    X(glBindImageTexture, void, (GLuint unit, GLuint texture, GLint level, GLboolean layered, GLint layer, GLenum access, GLenum format)) \
    X(glDispatchCompute, void, (GLuint num_groups_x, GLuint num_groups_y, GLuint num_groups_z)) \
    X(glDispatchComputeIndirect, void, (GLintptr indirect)) \
    X(glMemoryBarrier, void, (GLbitfield barriers)) \
    X(glBindBufferRange, void, (GLenum target, GLuint index, GLuint buffer, GLintptr offset, GLsizeiptr size)) \
    X(glGetTextureSubImage, void, (GLuint texture, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type, GLsizei bufSize, void *pixels)) \
    X(glFenceSync, GLsync, (GLenum condition, GLbitfield flags)) \
    X(glClientWaitSync, GLenum, (GLsync sync, GLbitfield flags, GLuint64 timeout)) \
    X(glDebugMessageCallback, void, (GLDEBUGPROC callback, const void *userParam)) \
    X(glDebugMessageControl, void, (GLenum source, GLenum type, GLenum severity, GLsizei count, const GLuint *ids, GLboolean enabled)) \
    X(glObjectLabel, void, (GLenum identifier, GLuint name, GLsizei length, const GLchar *label)) \
    X(glGenTextures, void, (GLsizei n, GLuint *textures)) \
    X(glGenBuffers, void, (GLsizei n, GLuint *buffers)) \
    X(glDeleteSync, void, (GLsync sync)) \
    X(glBufferStorage, void, (GLenum target, GLsizeiptr size, const void *data, GLbitfield flags)) \
    X(glGetFramebufferAttachmentParameteriv, void, (GLenum target, GLenum attachment, GLenum pname, GLint *params)) \
    X(glTexStorage3D, void, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth)) \
    X(glFlushMappedBufferRange, void, (GLenum target, GLintptr offset, GLsizeiptr length)) \
    X(glIsSync, GLboolean, (GLsync sync)) \
    X(glClearTexImage, void, (GLuint texture, GLint level, GLenum format, GLenum type, const void *data)) \
    X(glTexStorage2D, void, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height)) \
    X(glDebugMessageInsert, void, (GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar *buf)) \
    X(glTexImage3D, void, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type, const void *pixels)) \
    X(glTexSubImage3D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type, const void *pixels)) \
    X(glVertexAttrib2f, void, (GLuint index, GLfloat x, GLfloat y)) \
    X(glVertexAttrib3f, void, (GLuint index, GLfloat x, GLfloat y, GLfloat z)) \
    X(glVertexAttrib4f, void, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)) \
    X(glPushDebugGroup, void, (GLenum source, GLuint id, GLsizei length, const GLchar *message)) \
    X(glPopDebugGroup, void, (void)) \
    X(glMapNamedBuffer, void *, (GLuint buffer, GLenum access)) \
    X(glGetStringi, const GLubyte *, (GLenum name, GLuint index)) \
    X(glCopyTexImage2D, void, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border)) \
    X(glCopyTexSubImage3D, void, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLint x, GLint y, GLsizei width, GLsizei height)) \
    X(glDrawElementsBaseVertex, void, (GLenum mode, GLsizei count, GLenum type, const void *indices, GLint basevertex)) \
    X(glGetProgramResourceiv, void, (GLuint program, GLenum programInterface, GLuint index, GLsizei propCount, const GLenum *props, GLsizei count, GLsizei *length, GLint *params)) \
    X(glGetProgramInterfaceiv, void, (GLuint program, GLenum programInterface, GLenum pname, GLint *params)) \
    X(glGetProgramResourceIndex, GLuint, (GLuint program, GLenum programInterface, const GLchar *name)) \
    X(glGetProgramResourceName, void, (GLuint program, GLenum programInterface, GLuint index, GLsizei bufSize, GLsizei *length, GLchar *name)) \
    X(glPointParameterf, void, (GLenum pname, GLfloat param)) \
    X(glPointParameterfv, void, (GLenum pname, const GLfloat *params)) \
    X(glShaderSource, void, (GLuint shader, GLsizei count, const GLchar *const*string, const GLint *length)) \
    X(glMultiDrawArrays, void, (GLenum mode, const GLint *first, const GLsizei *count, GLsizei drawcount)) \
    X(wglSwapIntervalEXT, int, (int interval)) \
    X(wglGetSwapIntervalEXT, int, (void)) \
    X(glCompileShader, void, (GLuint shader))
