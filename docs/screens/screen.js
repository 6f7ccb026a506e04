// Shows a plugin's answer (or error) under the page's title.
const show = message => { document.getElementById('answer').textContent = String(message); };
