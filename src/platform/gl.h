/*
 * Every OpenGL call in the program goes through a global pointer named qc_gl followed by the
 * function's suffix. One X-macro list drives three expansions: the extern declarations below, and
 * the definitions and SDL lookups in gl.cpp, so no function can be declared without also being
 * looked up. The gl-prefixed macros at the end let code write ordinary OpenGL calls. The pointers
 * start as nullptr, so no call may run until load_gl_functions has succeeded, and they are
 * resolved for whichever context was current during that load.
 */
#pragma once
// How the program reaches OpenGL 3.3 core functions. The types and constants
// come from the Khronos core header (no prototypes); every function is a
// pointer of our own, resolved through SDL once a context is current, so the
// program never links libGL directly and works with whatever driver SDL
// loads (Mesa's llvmpipe under SDL_VIDEODRIVER=offscreen in tests).
//
// Code calls the usual names (glClear, glTexImage2D, ...): each is a macro
// for its pointer. Never include <GL/gl.h> or SDL_opengl.h next to this
// header. A function missing from the list below is added to QC_GL_FUNCTIONS
// (additions only; nothing else changes).

#include <GL/glcorearb.h>

#include <string>

// X(suffix, UPPER): glSuffix has the Khronos type PFNGLUPPERPROC.
#define QC_GL_FUNCTIONS(X)                              \
  X(ActiveTexture, ACTIVETEXTURE)                       \
  X(AttachShader, ATTACHSHADER)                         \
  X(BindAttribLocation, BINDATTRIBLOCATION)             \
  X(BindBuffer, BINDBUFFER)                             \
  X(BindFragDataLocation, BINDFRAGDATALOCATION)         \
  X(BindFramebuffer, BINDFRAMEBUFFER)                   \
  X(BindRenderbuffer, BINDRENDERBUFFER)                 \
  X(BindSampler, BINDSAMPLER)                         \
  X(BindTexture, BINDTEXTURE)                           \
  X(BindVertexArray, BINDVERTEXARRAY)                   \
  X(BlendEquation, BLENDEQUATION)                       \
  X(BlendFunc, BLENDFUNC)                               \
  X(BlendFuncSeparate, BLENDFUNCSEPARATE)               \
  X(BlitFramebuffer, BLITFRAMEBUFFER)                   \
  X(BufferData, BUFFERDATA)                             \
  X(BufferSubData, BUFFERSUBDATA)                       \
  X(CheckFramebufferStatus, CHECKFRAMEBUFFERSTATUS)     \
  X(Clear, CLEAR)                                       \
  X(ClearColor, CLEARCOLOR)                             \
  X(ColorMask, COLORMASK)                               \
  X(CompileShader, COMPILESHADER)                       \
  X(CreateProgram, CREATEPROGRAM)                       \
  X(CreateShader, CREATESHADER)                         \
  X(DeleteBuffers, DELETEBUFFERS)                       \
  X(DeleteFramebuffers, DELETEFRAMEBUFFERS)             \
  X(DeleteProgram, DELETEPROGRAM)                       \
  X(DeleteRenderbuffers, DELETERENDERBUFFERS)           \
  X(DeleteSamplers, DELETESAMPLERS)                   \
  X(DeleteShader, DELETESHADER)                         \
  X(DeleteTextures, DELETETEXTURES)                     \
  X(DeleteVertexArrays, DELETEVERTEXARRAYS)             \
  X(DetachShader, DETACHSHADER)                         \
  X(Disable, DISABLE)                                   \
  X(DisableVertexAttribArray, DISABLEVERTEXATTRIBARRAY) \
  X(DrawArrays, DRAWARRAYS)                             \
  X(DrawBuffer, DRAWBUFFER)                             \
  X(DrawBuffers, DRAWBUFFERS)                           \
  X(DrawElements, DRAWELEMENTS)                         \
  X(Enable, ENABLE)                                     \
  X(EnableVertexAttribArray, ENABLEVERTEXATTRIBARRAY)   \
  X(Finish, FINISH)                                     \
  X(Flush, FLUSH)                                       \
  X(FramebufferRenderbuffer, FRAMEBUFFERRENDERBUFFER)   \
  X(FramebufferTexture2D, FRAMEBUFFERTEXTURE2D)         \
  X(GenBuffers, GENBUFFERS)                             \
  X(GenFramebuffers, GENFRAMEBUFFERS)                   \
  X(GenRenderbuffers, GENRENDERBUFFERS)                 \
  X(GenSamplers, GENSAMPLERS)                         \
  X(GenTextures, GENTEXTURES)                           \
  X(GenVertexArrays, GENVERTEXARRAYS)                   \
  X(GenerateMipmap, GENERATEMIPMAP)                     \
  X(GetActiveUniform, GETACTIVEUNIFORM)                 \
  X(GetAttribLocation, GETATTRIBLOCATION)               \
  X(GetError, GETERROR)                                 \
  X(GetFloatv, GETFLOATV)                               \
  X(GetIntegerv, GETINTEGERV)                           \
  X(GetProgramInfoLog, GETPROGRAMINFOLOG)               \
  X(GetProgramiv, GETPROGRAMIV)                         \
  X(GetShaderInfoLog, GETSHADERINFOLOG)                 \
  X(GetShaderiv, GETSHADERIV)                           \
  X(GetString, GETSTRING)                               \
  X(GetTexImage, GETTEXIMAGE)                           \
  X(GetUniformBlockIndex, GETUNIFORMBLOCKINDEX)         \
  X(GetUniformLocation, GETUNIFORMLOCATION)             \
  X(LinkProgram, LINKPROGRAM)                           \
  X(PixelStorei, PIXELSTOREI)                           \
  X(ReadBuffer, READBUFFER)                             \
  X(ReadPixels, READPIXELS)                             \
  X(RenderbufferStorage, RENDERBUFFERSTORAGE)           \
  X(SamplerParameterfv, SAMPLERPARAMETERFV)           \
  X(SamplerParameteri, SAMPLERPARAMETERI)             \
  X(Scissor, SCISSOR)                                   \
  X(ShaderSource, SHADERSOURCE)                         \
  X(TexImage2D, TEXIMAGE2D)                             \
  X(TexParameterfv, TEXPARAMETERFV)                     \
  X(TexParameteri, TEXPARAMETERI)                       \
  X(TexSubImage2D, TEXSUBIMAGE2D)                       \
  X(Uniform1f, UNIFORM1F)                               \
  X(Uniform1fv, UNIFORM1FV)                             \
  X(Uniform1i, UNIFORM1I)                               \
  X(Uniform1ui, UNIFORM1UI)                             \
  X(Uniform2f, UNIFORM2F)                               \
  X(Uniform2fv, UNIFORM2FV)                             \
  X(Uniform2i, UNIFORM2I)                               \
  X(Uniform3f, UNIFORM3F)                               \
  X(Uniform3fv, UNIFORM3FV)                             \
  X(Uniform4f, UNIFORM4F)                               \
  X(Uniform4fv, UNIFORM4FV)                             \
  X(UniformBlockBinding, UNIFORMBLOCKBINDING)           \
  X(UniformMatrix3fv, UNIFORMMATRIX3FV)                 \
  X(UniformMatrix4fv, UNIFORMMATRIX4FV)                 \
  X(UseProgram, USEPROGRAM)                             \
  X(VertexAttribPointer, VERTEXATTRIBPOINTER)           \
  X(Viewport, VIEWPORT)

// Expands one list entry into a declaration: X(Clear, CLEAR) becomes extern PFNGLCLEARPROC
// qc_glClear;. The pointer type comes from glcorearb.h, so the upper-case spelling must match the
// Khronos typedef exactly, or the type is undeclared and the build fails.
#define QC_GL_DECLARE_POINTER(suffix, upper) extern PFNGL##upper##PROC qc_gl##suffix;
// Declared extern here and defined once in gl.cpp, so every file that includes this header shares
// one set of pointers; the helper macro is undefined right after so its name does not leak to
// includers.
QC_GL_FUNCTIONS(QC_GL_DECLARE_POINTER)
#undef QC_GL_DECLARE_POINTER

namespace platform {

// Resolves every function of the list for the context that is current now.
// False (with the first missing name in *missing) when any is absent; the
// pointers found are kept either way. Window::create calls it; calling it
// again after a new context is harmless.
bool load_gl_functions(std::string* missing = nullptr);

// True once load_gl_functions has succeeded.
bool gl_functions_loaded();

}  // namespace platform

// These object-like macros rewrite every later use of the token, not only calls, so a member or
// local named glClear after this include is renamed too. Any header that declares glClear after
// this one, such as <GL/gl.h>, would have its prototype turned into a function named qc_glClear,
// clashing with the pointer variable of that name; that is why those headers must not be included
// next to this one.
#define glActiveTexture qc_glActiveTexture
#define glAttachShader qc_glAttachShader
#define glBindAttribLocation qc_glBindAttribLocation
#define glBindBuffer qc_glBindBuffer
#define glBindFragDataLocation qc_glBindFragDataLocation
#define glBindFramebuffer qc_glBindFramebuffer
#define glBindRenderbuffer qc_glBindRenderbuffer
// Sampler objects are core in OpenGL 3.3, the version this header targets, so their functions are
// expected from any conforming context; a driver that still lacks one makes load_gl_functions
// report it as the missing name.
#define glBindSampler qc_glBindSampler
#define glBindTexture qc_glBindTexture
#define glBindVertexArray qc_glBindVertexArray
#define glBlendEquation qc_glBlendEquation
#define glBlendFunc qc_glBlendFunc
#define glBlendFuncSeparate qc_glBlendFuncSeparate
#define glBlitFramebuffer qc_glBlitFramebuffer
#define glBufferData qc_glBufferData
#define glBufferSubData qc_glBufferSubData
#define glCheckFramebufferStatus qc_glCheckFramebufferStatus
#define glClear qc_glClear
#define glClearColor qc_glClearColor
#define glColorMask qc_glColorMask
#define glCompileShader qc_glCompileShader
#define glCreateProgram qc_glCreateProgram
#define glCreateShader qc_glCreateShader
#define glDeleteBuffers qc_glDeleteBuffers
#define glDeleteFramebuffers qc_glDeleteFramebuffers
#define glDeleteProgram qc_glDeleteProgram
#define glDeleteRenderbuffers qc_glDeleteRenderbuffers
#define glDeleteSamplers qc_glDeleteSamplers
#define glDeleteShader qc_glDeleteShader
#define glDeleteTextures qc_glDeleteTextures
#define glDeleteVertexArrays qc_glDeleteVertexArrays
#define glDetachShader qc_glDetachShader
#define glDisable qc_glDisable
#define glDisableVertexAttribArray qc_glDisableVertexAttribArray
#define glDrawArrays qc_glDrawArrays
#define glDrawBuffer qc_glDrawBuffer
#define glDrawBuffers qc_glDrawBuffers
#define glDrawElements qc_glDrawElements
#define glEnable qc_glEnable
#define glEnableVertexAttribArray qc_glEnableVertexAttribArray
#define glFinish qc_glFinish
#define glFlush qc_glFlush
#define glFramebufferRenderbuffer qc_glFramebufferRenderbuffer
#define glFramebufferTexture2D qc_glFramebufferTexture2D
#define glGenBuffers qc_glGenBuffers
#define glGenFramebuffers qc_glGenFramebuffers
#define glGenRenderbuffers qc_glGenRenderbuffers
#define glGenSamplers qc_glGenSamplers
#define glGenTextures qc_glGenTextures
// The list and these macros follow the same ASCII order, where capitals sort before lower case:
// GenVertexArrays comes before GenerateMipmap because V sorts before e. Keeping both in step makes
// an entry without a matching macro easy to spot.
#define glGenVertexArrays qc_glGenVertexArrays
#define glGenerateMipmap qc_glGenerateMipmap
#define glGetActiveUniform qc_glGetActiveUniform
#define glGetAttribLocation qc_glGetAttribLocation
// glGetError is itself one of the pointers, so GL errors cannot be checked before the load. After
// a failed load, the pointers that were not found stay nullptr while the ones found remain set, so
// gl_functions_loaded(), not a null check, is the gate for calling any of them.
#define glGetError qc_glGetError
#define glGetFloatv qc_glGetFloatv
#define glGetIntegerv qc_glGetIntegerv
#define glGetProgramInfoLog qc_glGetProgramInfoLog
#define glGetProgramiv qc_glGetProgramiv
#define glGetShaderInfoLog qc_glGetShaderInfoLog
#define glGetShaderiv qc_glGetShaderiv
#define glGetString qc_glGetString
#define glGetTexImage qc_glGetTexImage
#define glGetUniformBlockIndex qc_glGetUniformBlockIndex
#define glGetUniformLocation qc_glGetUniformLocation
#define glLinkProgram qc_glLinkProgram
#define glPixelStorei qc_glPixelStorei
#define glReadBuffer qc_glReadBuffer
#define glReadPixels qc_glReadPixels
#define glRenderbufferStorage qc_glRenderbufferStorage
#define glSamplerParameterfv qc_glSamplerParameterfv
#define glSamplerParameteri qc_glSamplerParameteri
#define glScissor qc_glScissor
#define glShaderSource qc_glShaderSource
#define glTexImage2D qc_glTexImage2D
#define glTexParameterfv qc_glTexParameterfv
#define glTexParameteri qc_glTexParameteri
#define glTexSubImage2D qc_glTexSubImage2D
#define glUniform1f qc_glUniform1f
#define glUniform1fv qc_glUniform1fv
#define glUniform1i qc_glUniform1i
#define glUniform1ui qc_glUniform1ui
#define glUniform2f qc_glUniform2f
#define glUniform2fv qc_glUniform2fv
#define glUniform2i qc_glUniform2i
#define glUniform3f qc_glUniform3f
#define glUniform3fv qc_glUniform3fv
#define glUniform4f qc_glUniform4f
#define glUniform4fv qc_glUniform4fv
#define glUniformBlockBinding qc_glUniformBlockBinding
#define glUniformMatrix3fv qc_glUniformMatrix3fv
#define glUniformMatrix4fv qc_glUniformMatrix4fv
#define glUseProgram qc_glUseProgram
#define glVertexAttribPointer qc_glVertexAttribPointer
// A new entry in QC_GL_FUNCTIONS gets its pointer, declaration and lookup from the list alone.
// Code can call it by its gl name only after a matching define is added here; without one, the gl
// name has no declaration (the Khronos header supplies types only) and the call does not compile.
#define glViewport qc_glViewport
