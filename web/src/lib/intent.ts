// A wish carried from one view to the next (the next view's code is loaded
// apart, so it is left in the session rather than passed in).

const NEW_PERSPECTIVE = 've-karo.new-perspective';

/** Asks the editor to start a new perspective when it opens. */
export function wantNewPerspective() {
  try {
    sessionStorage.setItem(NEW_PERSPECTIVE, '1');
  } catch {
    // the editor then opens as usual
  }
}

/** Whether a new perspective was asked for; the wish is used up. */
export function takeNewPerspectiveWish(): boolean {
  try {
    const asked = sessionStorage.getItem(NEW_PERSPECTIVE) === '1';
    sessionStorage.removeItem(NEW_PERSPECTIVE);
    return asked;
  } catch {
    return false;
  }
}
