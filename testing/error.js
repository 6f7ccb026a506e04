// The one error lumo-test throws: what failed, with the endpoint's status, a screenshot and the last
// log lines when there are any.
export class LumoError extends Error {
  constructor(message, { status, screenshot, logTail } = {}) {
    super(message);
    this.name = 'LumoError';
    this.status = status;
    this.screenshot = screenshot;
    this.logTail = logTail ?? [];
  }
}
