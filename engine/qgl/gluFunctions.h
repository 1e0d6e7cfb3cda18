// The GLU entry points, in binding order: GLU_FUNCTION(ret, name, params).
// No include guard on purpose.
GLU_FUNCTION(void, gluOrtho2D, (GLdouble, GLdouble, GLdouble, GLdouble))
GLU_FUNCTION(void, gluPerspective, (GLdouble, GLdouble, GLdouble, GLdouble))
GLU_FUNCTION(void, gluPickMatrix, (GLdouble, GLdouble, GLdouble, GLdouble, GLint*))
GLU_FUNCTION(void, gluLookAt, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))
GLU_FUNCTION(GLint, gluProject, (GLdouble, GLdouble, GLdouble, const GLdouble*, const GLdouble*, const GLint*, GLdouble*, GLdouble*, GLdouble*))
GLU_FUNCTION(GLint, gluUnProject, (GLdouble, GLdouble, GLdouble, const GLdouble*, const GLdouble*, const GLint*, GLdouble*, GLdouble*, GLdouble*))
GLU_FUNCTION(GLint, gluScaleImage, (GLenum, GLint, GLint, GLenum, const void*, GLint, GLint, GLenum, void*))
GLU_FUNCTION(GLint, gluBuild1DMipmaps, (GLenum, GLint, GLint, GLenum, GLenum, const void*))
GLU_FUNCTION(GLint, gluBuild2DMipmaps, (GLenum, GLint, GLint, GLint, GLenum, GLenum, const void*))
