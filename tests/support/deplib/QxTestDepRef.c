/* Linked into a copy of a driver library: the reference makes the copy import QXTSTDEP.DLL. */
__declspec(dllimport) int QxTestDepValue(void);

int QxTestDepRef(void)
{
    return QxTestDepValue();
}
